// How a sweep of the rotator failed: the connection lost while it turned, the other axis moving, or
// the turn not covering the sweep's part of the cut. Each failure carries its facts; what the
// operator is told of the cut it spoils, and what to set, is the run's to say.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "rotator/cutgeometry.h"

namespace antscan {

// The connection to rotctld broke during the sweep.
struct RotatorLost : std::runtime_error {
    std::string why;                 // what the connection said
    std::optional<double> azimuth;   // where the antenna was last seen; nothing: at its start

    RotatorLost(const std::string& what, std::optional<double> lastazimuth);
};

// The axis that should have stood still moved by more than a landing while the other turned.
struct AxisMoved : std::runtime_error {
    Axis moved, turning;
    double from = 0, to = 0;  // where the axis that moved began, and its farthest point

    AxisMoved(Axis movedaxis, Axis turningaxis, double fromangle, double toangle);
};

// What part of its sweep the antenna covered: `from` to `to` of `extent` degrees.
struct Coverage {
    double from = 0, to = 0, extent = 0;
};

// The rotator came to rest short of the end of the sweep before the time ran out: it was stopped
// there (an end stop, a limit of its own), and more time would not help.
struct StoppedShort : std::runtime_error {
    Axis axis;
    double at = 0, target = 0;  // where it came to rest, where it was sent, along the axis
    Coverage covered;

    StoppedShort(Axis turningaxis, double restangle, double targetangle, const Coverage& coverage);
};

// The time ran out before the turn covered the sweep.
struct CoverageShort : std::runtime_error {
    Axis axis;
    std::int64_t seconds = 0;  // the sweep's time
    Coverage covered;
    double speed = 0;          // degrees per second the axis turned at; 0: it did not turn
    std::int64_t enough = 0;   // seconds that would have let it cover the sweep (with speed)

    CoverageShort(Axis turningaxis, std::int64_t sweepseconds, const Coverage& coverage, double degreespersecond,
                  std::int64_t enoughseconds);
};

}  // namespace antscan
