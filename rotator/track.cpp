#include "rotator/track.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace antscan {
namespace {

// `angle` plus the whole number of turns that puts it less than a quarter turn behind `previous`
// and at most three quarters ahead: the scan turns clockwise, so a step is taken as forward unless
// it is small and backward (the jitter of a rotator at rest).
double unwrap(double angle, double previous) { return angle - 360 * std::ceil((angle - previous - 270) / 360); }

// Angles closer than this are the same angle: what the clock arithmetic leaves behind.
constexpr double sameangle = 1e-9;

}  // namespace

std::vector<double> readingangles(const std::vector<TrackPoint>& track, double start, double t0, double sweep,
                                  std::size_t count) {
    std::vector<double> angles(count, 0.0);
    if (track.empty()) return angles;
    // The track as scan angles, unwrapped along the way; the first one near 0.
    std::vector<double> rel(track.size());
    double previous = 0;
    for (std::size_t k = 0; k < track.size(); ++k) {
        previous = rel[k] = unwrap(track[k].azimuth - start, previous);
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = count > 1 ? t0 + sweep * static_cast<double>(i) / static_cast<double>(count - 1) : t0;
        while (k + 1 < track.size() && track[k + 1].t <= t) ++k;
        if (t <= track.front().t) {
            angles[i] = rel.front();
        } else if (k + 1 >= track.size()) {
            angles[i] = rel.back();
        } else {
            const double span = track[k + 1].t - track[k].t;
            const double w = span > 0 ? (t - track[k].t) / span : 0;
            angles[i] = rel[k] + w * (rel[k + 1] - rel[k]);
        }
    }
    return angles;
}

std::vector<double> resample(const std::vector<double>& angles, const std::vector<double>& values, double scanangle) {
    const std::size_t n = std::min(angles.size(), values.size());
    // The readings in order of angle; a rotator turning steadily on gives them in that order already.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (!std::is_sorted(angles.begin(), angles.begin() + static_cast<std::ptrdiff_t>(n))) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return angles[a] < angles[b]; });
    }
    std::vector<double> out(n);
    std::size_t k = 0;  // the first reading at or beyond the angle; the angles only grow
    for (std::size_t j = 0; j < n; ++j) {
        const double theta = n > 1 ? scanangle * static_cast<double>(j) / static_cast<double>(n - 1) : 0.0;
        while (k < n && angles[order[k]] < theta - sameangle) ++k;
        if (k == n) {
            out[j] = values[order.back()];
        } else if (std::abs(angles[order[k]] - theta) <= sameangle || k == 0) {
            out[j] = values[order[k]];
        } else {
            const std::size_t lo = order[k - 1], hi = order[k];
            const double w = (theta - angles[lo]) / (angles[hi] - angles[lo]);
            out[j] = values[lo] + w * (values[hi] - values[lo]);
        }
    }
    return out;
}

Span anglespan(const std::vector<double>& angles) {
    if (angles.empty()) return {};
    const auto [lo, hi] = std::minmax_element(angles.begin(), angles.end());
    return {*lo, *hi};
}

}  // namespace antscan
