#include "rotator/placement.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "rotator/turnplan.h"

namespace antscan {
namespace {

// The other axis at time t, interpolated between polls.
double otherat(const std::vector<TrackPoint>& track, bool azimuth, double t, double ref) {
    auto value = [&](const TrackPoint& p) {
        return azimuth ? ref + std::remainder(p.azimuth - ref, 360.0) : p.elevation;
    };
    if (t <= track.front().t) return value(track.front());
    for (std::size_t k = 1; k < track.size(); ++k) {
        if (track[k].t >= t) {
            const double span = track[k].t - track[k - 1].t;
            const double w = span > 0 ? (t - track[k - 1].t) / span : 1;
            return value(track[k - 1]) + w * (value(track[k]) - value(track[k - 1]));
        }
    }
    return value(track.back());
}

}  // namespace

std::int64_t enoughtime(double delay, double angle, double speed) {
    return static_cast<std::int64_t>(std::ceil(std::max(0.0, delay) + angle / speed)) + 1;
}

Placement placereadings(const Sweep& sweep, bool whole, double plotoffset, double scanangle, std::int64_t seconds,
                        const std::vector<TrackPoint>& track, double t0, const std::vector<double>& valLin,
                        double otherref) {
    const bool byazimuth = sweep.axis == Axis::azimuth;
    // The track along the cut's axis, turned so that the sweep always goes forward.
    std::vector<TrackPoint> along;
    for (const TrackPoint& p : track) {
        along.push_back({p.t, sweep.direction * (byazimuth ? p.azimuth : p.elevation), 0});
    }
    std::vector<double> angles =
        readingangles(along, sweep.direction * sweep.begin, t0, static_cast<double>(seconds), valLin.size());
    const Span span = anglespan(angles);
    const double step = valLin.size() > 1 ? scanangle / static_cast<double>(valLin.size() - 1) : scanangle;
    const double tolerance = std::max(1.0, step / 2);
    // A whole turn is covered when no more than a rotator's landing short of its target at either
    // end is left out: where it began and where it ended do not matter.
    const bool covered = whole ? span.last - span.first >= 360 - std::max(tolerance, 2 * landing)
                               : span.first <= tolerance && span.last >= scanangle - tolerance;
    if (!covered) {
        const double speed = trackspeed(along);
        double delay = 0;
        for (const TrackPoint& p : along) {
            if (std::abs(p.azimuth - along.front().azimuth) > 0.5) {
                delay = p.t - t0;
                break;
            }
        }
        const std::int64_t enough = std::max(enoughtime(delay, scanangle, speed), seconds + 1);
        const std::string advice = speed > 0 ? "set TROT = " + std::to_string(enough) +
                                                   " or more (the rotator turned at about " + onedecimal(speed) +
                                                   " degrees per second)"
                                             : "the rotator did not turn";
        throw std::runtime_error("in the " + std::to_string(seconds) + " s of the scan the antenna covered only " +
                                 onedecimal(std::max(0.0, span.first)) + " to " +
                                 onedecimal(std::min(scanangle, span.last)) + " of the " + degreestext(scanangle) +
                                 " degrees; " + advice + "; no plot file was written");
    }
    // A turn the other way went from the plot's end back to its start.
    if (sweep.direction < 0) {
        for (double& a : angles) a = scanangle - a;
    }
    // Where the other axis stood at each reading.
    std::vector<double> other(valLin.size());
    for (std::size_t i = 0; i < other.size(); ++i) {
        const double t = other.size() > 1 ? t0 + static_cast<double>(seconds) * static_cast<double>(i) /
                                                     static_cast<double>(other.size() - 1)
                                          : t0;
        other[i] = otherat(track, !byazimuth, t, otherref);
    }
    Placement placed;
    if (!whole) {
        placed.values = resample(angles, valLin, scanangle);
        placed.other = resample(angles, other, scanangle);
        return placed;
    }
    for (double& a : angles) a += plotoffset;
    placed.values = resamplewhole(angles, valLin);
    placed.other = resamplewhole(angles, other);
    return placed;
}

}  // namespace antscan
