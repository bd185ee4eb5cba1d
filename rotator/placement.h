// Placing a scan's readings: each at the angle its cut's axis had when it was taken, then back at
// the evenly spaced angles of the plot file.
#pragma once

#include <cstdint>
#include <vector>

#include "rotator/track.h"
#include "rotator/turn.h"

namespace antscan {

struct Placement {
    std::vector<double> values;  // at the plot's evenly spaced angles
    std::vector<double> other;   // the other axis (elevation of an azimuth cut, azimuth of a
                                 // vertical one) where each value lies, as measured
};

// The readings of a sweep of `seconds` that began at `t0` (seconds on the scan's clock), spread
// evenly over it, put at the angle the sweep's axis had (in its direction, from its beginning,
// plus `plotoffset`), for a plot of `scanangle` degrees; a whole turn is placed round the circle.
// `otherref` is near the other axis's values, so that azimuths are unwrapped about it. Throws when
// the antenna did not cover the scan angle, saying what TROT would have been enough.
Placement placereadings(const Sweep& sweep, bool whole, double plotoffset, double scanangle, std::int64_t seconds,
                        const std::vector<TrackPoint>& track, double t0, const std::vector<double>& valLin,
                        double otherref = 0);

// TROT that would let the rotator cover `angle`: the time it took to start moving, the turn at the
// speed it showed, and a second to spare.
std::int64_t enoughtime(double delay, double angle, double speed);

}  // namespace antscan
