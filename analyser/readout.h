// The form in which the analyser reads its levels out. Its firmware prints "data" in the display
// unit the operator chose (W, dBuV, ...), and trace 1 may hold a maximum or an average over earlier
// sweeps; the scan needs plain dBm of each sweep point. An analyser that ends its replies with its
// prompt is asked ("trace", "calc") and set right where it is not.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analyser/link.h"

namespace antscan {

// The unit of the first trace in the reply to "trace" ("1: dBm -10.000000000 10.000000000 "), as
// the firmware spells it; nothing when the reply holds no trace line.
std::optional<std::string> traceunit(const std::vector<std::string>& reply);

// Trace 1's mode in the reply to "calc" (a usage line, then the mode: OFF, MAXH, " AVER4" ...),
// without blanks; nothing when the reply names no mode.
std::optional<std::string> calcmode(const std::vector<std::string>& reply);

// The unit as the console shows it: the firmware's 0x1D is its micro sign.
std::string unitname(const std::string& unit);

// A setting of the analyser's that readyreadout changed, and what it was before.
struct ReadoutChange {
    enum class Kind { unit, maths };
    Kind kind;
    std::string was;  // the unit (as the firmware spells it) or trace 1's mode
};

// Asks the analyser for its unit and trace maths, sets dBm and no maths where they differ, and tells
// `changed` of each change as soon as it is made. Sends nothing to an analyser not seen to send its
// prompt.
void readyreadout(Link& TSA, const std::function<void(const ReadoutChange&)>& changed);

}  // namespace antscan
