#include "rotator/placement.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "angles/angles.h"
#include "numbers/decimals.h"
#include "rotator/sweepfailure.h"
#include "rotator/turn.h"
#include "rotator/turnplan.h"

namespace antscan {
namespace {

// One reading of a sweep: where it was taken and the angle of the plot it belongs at.
struct Reading {
    Position at;
    double angle;
    std::size_t sweep;
};

// Checks that the sweep covered its part of the cut (`extent` degrees along its axis) and that the
// other axis stood still; throws AxisMoved, StoppedShort or CoverageShort (rotator/sweepfailure.h).
void checkcovered(const Sweep& sweep, const SweepScan& scan, const std::vector<Position>& at, double extent,
                bool whole, std::int64_t seconds) {
    const Axis other = sweep.axis == Axis::azimuth ? Axis::elevation : Axis::azimuth;
    const auto value = axisof;
    double lo = 1e300, hi = -1e300, still = 0;
    for (const Position& p : at) {
        const double rel = sweep.direction * (value(p, sweep.axis) - sweep.begin);
        lo = std::min(lo, rel);
        hi = std::max(hi, rel);
        still = std::max(still, std::abs(value(p, other) - value(at.front(), other)));
    }
    if (still > landing) {
        double farthest = value(at.front(), other);
        for (const Position& p : at) {
            if (std::abs(value(p, other) - value(at.front(), other)) >= still) farthest = value(p, other);
        }
        throw AxisMoved(other, sweep.axis, value(at.front(), other), farthest);
    }
    const double step = at.size() > 1 ? extent / static_cast<double>(at.size() - 1) : extent;
    const double tolerance = std::max(1.0, step / 2);
    // A whole turn is covered when no more than a rotator's landing short of its target at either
    // end is left out: where it began and where it ended do not matter. An elevation axis cannot be
    // aimed past its end stops, so its ends have a landing's tolerance too.
    const double ends = sweep.axis == Axis::elevation ? std::max(tolerance, landing) : tolerance;
    const bool covered = whole ? hi - lo >= 360 - std::max(tolerance, 2 * landing)
                               : lo <= ends && hi >= extent - ends;
    if (covered) return;
    const Coverage coverage{std::max(0.0, lo), std::min(extent, hi), extent};
    // A rotator that came to rest short of its target before the time ran out was stopped (an end
    // stop, a limit of its own): more time would not have helped.
    const double end = scan.t0 + static_cast<double>(seconds);
    double lastmove = scan.track.front().t;
    for (std::size_t k = 1; k < scan.track.size(); ++k) {
        const TrackPoint& a = scan.track[k - 1];
        const TrackPoint& b = scan.track[k];
        if (std::abs(value({b.azimuth, b.elevation}, sweep.axis) - value({a.azimuth, a.elevation}, sweep.axis)) > 0.05) lastmove = b.t;
    }
    const double target = sweep.direction * (value(sweep.legs.back(), sweep.axis) - sweep.begin);
    if (lastmove < end - 1.5 && hi < target - landing && hi > lo + landing) {
        throw StoppedShort(sweep.axis, sweep.begin + sweep.direction * hi, value(sweep.legs.back(), sweep.axis), coverage);
    }
    const double speed = trackspeed(scan.track, sweep.axis);
    const double delay = startdelay(scan.track, sweep.axis, scan.t0);
    const std::int64_t enough = speed > 0 ? std::max(enoughtime(delay, extent, speed), seconds + 1) : 0;
    throw CoverageShort(sweep.axis, seconds, coverage, speed > 0 ? speed : 0, enough);
}

// For each of `count` evenly spaced angles from 0 to `scanangle`, the reading nearest to it (round
// the circle for a whole cut).
std::vector<std::size_t> nearestreadings(const std::vector<Reading>& readings, std::size_t count, double scanangle,
                                         bool whole) {
    std::vector<double> keys(readings.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = whole ? readings[i].angle - 360 * std::floor(readings[i].angle / 360) : readings[i].angle;
    }
    std::vector<std::size_t> order(readings.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A steady sweep gives them in order already, or in two runs either side of the plot's 0.
    const auto descent = std::is_sorted_until(keys.begin(), keys.end());
    auto bykey = [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; };
    if (descent != keys.end() && std::is_sorted(descent, keys.end())) {
        std::inplace_merge(order.begin(), order.begin() + (descent - keys.begin()), order.end(), bykey);
    } else if (descent != keys.end()) {
        std::sort(order.begin(), order.end(), bykey);
    }
    auto key = [&](std::size_t i) { return keys[i]; };
    std::vector<std::size_t> nearest(count, 0);
    if (order.empty()) return nearest;
    std::size_t k = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const double theta = count > 1 ? scanangle * static_cast<double>(j) / static_cast<double>(count - 1) : 0;
        while (k + 1 < order.size() && key(order[k + 1]) <= theta) ++k;
        auto apart = [&](std::size_t i) {
            const double d = std::abs(key(i) - theta);
            return whole ? std::min(d, 360 - d) : d;
        };
        std::size_t best = order[k];
        for (const std::size_t i : {order[std::min(k + 1, order.size() - 1)], order.front(), order.back()}) {
            if (apart(i) < apart(best)) best = i;
        }
        nearest[j] = best;
    }
    return nearest;
}

}  // namespace

std::int64_t enoughtime(double delay, double angle, double speed) {
    return static_cast<std::int64_t>(std::ceil(std::max(0.0, delay) + angle / speed)) + 1;
}

namespace {

// Where the antenna was at each of the scan's readings.
std::vector<Position> readingsat(const SweepScan& scan) {
    std::vector<Position> at;
    at.reserve(scan.valLin.size());
    for (const TrackPoint& p : readingpositions(scan.track, scan.t0, static_cast<double>(scan.seconds), scan.valLin.size())) {
        at.push_back({p.azimuth, p.elevation});
    }
    return at;
}

// The degrees of the cut's plot that each of its sweeps covers.
double sweepextent(const CutGeometry& cut) {
    return cut.scanangle / static_cast<double>(std::max<std::size_t>(1, cut.sweeps.size()));
}

}  // namespace

void checksweep(const CutGeometry& cut, std::size_t i, const SweepScan& scan) {
    const std::vector<Position> at = readingsat(scan);
    if (!at.empty()) checkcovered(cut.sweeps[i], scan, at, sweepextent(cut), cut.whole && cut.sweeps.size() == 1, scan.seconds);
}

Placement placecut(const CutGeometry& cut, const std::vector<SweepScan>& scans, std::size_t count) {
    std::vector<Reading> readings;
    std::vector<double> angles, values;
    for (std::size_t s = 0; s < cut.sweeps.size() && s < scans.size(); ++s) {
        const Sweep& sweep = cut.sweeps[s];
        const SweepScan& scan = scans[s];
        const std::vector<Position> at = readingsat(scan);
        if (!at.empty()) checkcovered(sweep, scan, at, sweepextent(cut), cut.whole && cut.sweeps.size() == 1, scan.seconds);
        for (std::size_t i = 0; i < at.size(); ++i) {
            const double angle = axisvalue(sweep, at[i]) - sweep.origin;
            readings.push_back({at[i], angle, s});
            angles.push_back(angle);
            values.push_back(scan.valLin[i]);
        }
    }
    Placement placed;
    placed.values = cut.whole ? resamplewhole(angles, values, count) : resample(angles, values, cut.scanangle);
    placed.values.resize(count, placed.values.empty() ? 0.0 : placed.values.back());
    // Where the rotator stood for each value: the sweep's axis where the value lies, in the frame of
    // the nearest reading, and the other axis as that reading measured it. A value in a gap that no
    // reading came near (where a rotator stopped short of an end stop, the plot joins its sweeps)
    // is given where the nearest reading was taken, never where the antenna did not go.
    const std::vector<std::size_t> nearest = nearestreadings(readings, count, cut.scanangle, cut.whole);
    const double step = count > 1 ? cut.scanangle / static_cast<double>(count - 1) : cut.scanangle;
    for (std::size_t j = 0; j < count; ++j) {
        const double theta = plotangle(j, count, cut.scanangle);
        Position p{0, 0};
        if (!readings.empty()) {
            const Reading& r = readings[nearest[j]];
            const Sweep& sweep = cut.sweeps[r.sweep];
            p = r.at;
            const double exact = theta + sweep.origin;
            const double onaxis = exact - 360 * std::round((exact - axisvalue(sweep, r.at)) / 360);
            if (std::abs(onaxis - axisvalue(sweep, r.at)) <= step) (sweep.axis == Axis::azimuth ? p.azimuth : p.elevation) = onaxis;
        }
        placed.azimuth.push_back(p.azimuth);
        placed.elevation.push_back(p.elevation);
    }
    return placed;
}

}  // namespace antscan
