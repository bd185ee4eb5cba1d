// Placing readings at their true angles: 100,000 readings over a 60 s whole turn with an azimuth
// track polled four times a second from a rotator that starts late and turns at an uneven speed.
// Reports the time to find every reading's position, check the cut and resample it onto even angles.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "rotator/placement.h"

int main() {
    using Clock = std::chrono::steady_clock;
    const std::size_t readings = 100000;
    antscan::SweepScan scan;
    scan.t0 = 1000;
    scan.seconds = 60;
    double az = 10;
    for (int k = 0; k <= 240; ++k) {
        const double t = 1000 + 0.25 * k;
        if (k > 8) az += 0.25 * 7.0 * (1 + 0.5 * std::sin(k / 15.0));
        scan.track.push_back({t, az});
    }
    scan.valLin.resize(readings);
    for (std::size_t i = 0; i < readings; ++i) scan.valLin[i] = 1 + static_cast<double>(i % 977);
    antscan::CutGeometry cut;
    antscan::Sweep sweep;
    sweep.begin = sweep.origin = 10;
    sweep.legs = {{100, 0}, {190, 0}, {280, 0}, {370, 0}};
    cut.sweeps = {sweep};
    cut.whole = true;
    double best = 1e9;
    for (int run = 0; run < 20; ++run) {
        const auto start = Clock::now();
        const antscan::Placement placed = antscan::placecut(cut, {scan}, readings);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = std::min(best, ms);
        if (placed.values.size() != readings) return 1;
    }
    std::printf("%zu readings placed at their true angles and resampled: %.2f ms (best of 20)\n", readings, best);
    return 0;
}
