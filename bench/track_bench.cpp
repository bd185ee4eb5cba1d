// Placing readings at their true angles: 100,000 readings over a 60 s scan with an azimuth track
// polled four times a second from a rotator that starts late and turns at an uneven speed.
// Reports the time to find every reading's angle and to resample them onto even angles.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "rotator/track.h"

int main() {
    using Clock = std::chrono::steady_clock;
    const std::size_t readings = 100000;
    std::vector<antscan::TrackPoint> track;
    double az = 10;
    for (int k = 0; k <= 240; ++k) {
        const double t = 1000 + 0.25 * k;
        if (k > 8) az += 0.25 * 7.0 * (1 + 0.5 * std::sin(k / 15.0));
        track.push_back({t, std::fmod(az, 360.0)});
    }
    std::vector<double> values(readings);
    for (std::size_t i = 0; i < readings; ++i) values[i] = 1 + static_cast<double>(i % 977);
    double best = 1e9;
    for (int run = 0; run < 20; ++run) {
        const auto start = Clock::now();
        const std::vector<double> angles = antscan::readingangles(track, 10, 1000, 60, readings);
        const std::vector<double> placed = antscan::resample(angles, values, 360);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = std::min(best, ms);
        if (placed.size() != readings) return 1;
    }
    std::printf("%zu readings placed at their true angles and resampled: %.2f ms (best of 20)\n", readings, best);
    return 0;
}
