#include "rotator/track.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "angles/angles.h"

namespace antscan {
namespace {

// Angles closer than this are the same angle: what the clock arithmetic leaves behind.
constexpr double sameangle = 1e-9;

}  // namespace

std::vector<TrackPoint> readingpositions(const std::vector<TrackPoint>& track, double t0, double sweep,
                                         std::size_t count) {
    std::vector<TrackPoint> at(count, TrackPoint{t0, 0, 0});
    if (track.empty()) return at;
    std::size_t k = 0;  // the last poll at or before the reading; the readings' times only grow
    for (std::size_t i = 0; i < count; ++i) {
        const double t = count > 1 ? t0 + sweep * static_cast<double>(i) / static_cast<double>(count - 1) : t0;
        while (k + 1 < track.size() && track[k + 1].t <= t) ++k;
        const TrackPoint& a = track[k];
        if (t <= track.front().t || k + 1 >= track.size()) {
            const TrackPoint& held = t <= track.front().t ? track.front() : track.back();
            at[i] = {t, held.azimuth, held.elevation};
            continue;
        }
        const TrackPoint& b = track[k + 1];
        const double span = b.t - a.t;
        const double w = span > 0 ? (t - a.t) / span : 0;
        at[i] = {t, a.azimuth + w * (b.azimuth - a.azimuth), a.elevation + w * (b.elevation - a.elevation)};
    }
    return at;
}

namespace {

// The values at `count` evenly spaced angles from 0 to `scanangle`, from readings whose angles are
// in order: linear between the readings on either side, held at the nearest beyond them.
std::vector<double> interpolate(std::span<const double> angles, std::span<const double> values, std::size_t count,
                                double scanangle) {
    const std::size_t n = angles.size();
    std::vector<double> out(count);
    if (n == 0) return out;
    std::size_t k = 0;  // the first reading at or beyond the angle; the angles only grow
    for (std::size_t j = 0; j < count; ++j) {
        const double theta = count > 1 ? scanangle * static_cast<double>(j) / static_cast<double>(count - 1) : 0.0;
        while (k < n && angles[k] < theta - sameangle) ++k;
        if (k == n) {
            out[j] = values.back();
        } else if (std::abs(angles[k] - theta) <= sameangle || k == 0 || !(angles[k] > angles[k - 1])) {
            out[j] = values[k];
        } else {
            const double w = (theta - angles[k - 1]) / (angles[k] - angles[k - 1]);
            out[j] = values[k - 1] + w * (values[k] - values[k - 1]);
        }
    }
    return out;
}

// The readings in order of angle (a rotator turning steadily on gives them in that order already).
void sortbyangle(std::vector<double>& angles, std::vector<double>& values) {
    if (std::is_sorted(angles.begin(), angles.end())) return;
    std::vector<std::size_t> order(angles.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return angles[a] < angles[b]; });
    std::vector<double> a(order.size()), v(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        a[i] = angles[order[i]];
        v[i] = values[order[i]];
    }
    angles = std::move(a);
    values = std::move(v);
}

}  // namespace

std::vector<double> resample(const std::vector<double>& angles, const std::vector<double>& values, double scanangle) {
    const std::size_t n = std::min(angles.size(), values.size());
    const std::span<const double> inorder(angles.data(), n);
    // Readings already in order of angle (the usual case) are read where they are, not copied.
    if (std::is_sorted(inorder.begin(), inorder.end())) return interpolate(inorder, {values.data(), n}, n, scanangle);
    std::vector<double> a(inorder.begin(), inorder.end());
    std::vector<double> v(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    sortbyangle(a, v);
    return interpolate(a, v, n, scanangle);
}

std::vector<double> resamplewhole(const std::vector<double>& angles, const std::vector<double>& values,
                                  std::size_t count) {
    const std::size_t n = std::min(angles.size(), values.size());
    std::vector<double> a(n), v(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        a[i] = wrap360(angles[i]);
    }
    sortbyangle(a, v);
    if (n == 0) return std::vector<double>(count == npos ? 0 : count);
    // One turn on either side, so that the angles near 0 and 360 find neighbours across the seam.
    a.insert(a.begin(), a.back() - 360);
    v.insert(v.begin(), v.back());
    a.push_back(a[1] + 360);
    v.push_back(v[1]);
    return interpolate(a, v, count == npos ? n : count, 360);
}

Span anglespan(const std::vector<double>& angles) {
    if (angles.empty()) return {};
    const auto [lo, hi] = std::minmax_element(angles.begin(), angles.end());
    return {*lo, *hi};
}

}  // namespace antscan
