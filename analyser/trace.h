// Trace capture and scaling: the levels of one sweep, from the analyser's reply lines to full scale 1000.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/link.h"
#include "units/levels.h"

namespace antscan {

// Capture gives up when no byte at all has arrived for this long.
inline constexpr std::chrono::seconds capturesilence{5};

// Judges one reply line by itself: the level it carries in millivolts, or nothing when the line
// is not a level (not valid UTF-8, not a number, or a level that overflows when converted). The
// analyser's infinity mark reads as 0 mV when negative and as positive infinity otherwise; its older
// firmware's ":" for a first digit of ten reads as that digit.
std::optional<double> readlevel(std::string_view line);

// Reads the readings of one sweep. From an analyser that has been
// seen to send its prompt, every reading up to the prompt that ends the reply; from any other,
// exactly `Npoints` levels. Throws CaptureFailure (analyser/tracefailure.h) when the analyser falls
// silent for `silence` before the end, when a reading is infinitely strong, or when a reply that
// ends at the prompt held no reading.
std::vector<double> capturetrace(Link& TSA, std::int64_t Npoints,
                                 std::chrono::steady_clock::duration silence = capturesilence);

// The strongest reading, the full scale of NORM 99. Throws when there is none, or (ScaleFailure) when
// it converts to 0 mV.
double strongestreading(const std::vector<double>& valLin);

// Each reading against `Vmax` millivolts as full scale 1000: first the division, then the
// multiplication by 1000, so that the plot file's last digits are those of the rule.
std::vector<double> scaletrace(const std::vector<double>& valLin, double Vmax);

// Scales the readings to full scale 1000: to the strongest reading when `Nlevel` is 99, else to the
// level `Nlevel` dB. Throws ScaleFailure when the scale cannot give finite values.
std::vector<double> normalisetrace(const std::vector<double>& valLin, std::int64_t Nlevel);

}  // namespace antscan
