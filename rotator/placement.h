// Placing a cut's readings: each at the angle its sweep's axis had when it was taken, then back at
// the evenly spaced angles of the plot file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rotator/cutgeometry.h"
#include "rotator/track.h"

namespace antscan {

// What one sweep of a cut measured: the positions polled, when the analyser's sweep began (seconds
// on the scan's clock), how long it ran, and its readings, spread evenly over that time.
struct SweepScan {
    std::vector<TrackPoint> track;
    double t0 = 0;
    std::int64_t seconds = 0;
    std::vector<double> valLin;
};

struct Placement {
    std::vector<double> values;     // at the plot's evenly spaced angles
    std::vector<double> azimuth;    // where the rotator stood for each value: the sweep's axis at the
    std::vector<double> elevation;  // value's angle, the other axis as measured at the nearest reading
};

// The readings of the cut's sweeps (one SweepScan for each of `cut.sweeps`, in order) at `count`
// evenly spaced angles from 0 to the cut's scan angle. Throws, and nothing may be saved, when the
// axis that should stand still moved by more than `landing` during a sweep (AxisMoved), or when a
// sweep did not cover its part of the cut: with the time that would have been enough
// (CoverageShort), or where the rotator came to rest short of its target (StoppedShort).
Placement placecut(const CutGeometry& cut, const std::vector<SweepScan>& scans, std::size_t count);

// The check placecut makes of sweep `i` of the cut, alone: throws as placecut does.
void checksweep(const CutGeometry& cut, std::size_t i, const SweepScan& scan);

// TROT that would let the rotator cover `angle`: the time it took to start moving, the turn at the
// speed it showed, and a second to spare.
std::int64_t enoughtime(double delay, double angle, double speed);

}  // namespace antscan
