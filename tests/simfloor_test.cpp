// The simulator's range as the real program reads it: the source's signal in power added to the
// range's noise, and the source switched off by the operator during a scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

const std::string typing = "145\nyagi5\n\nMy Yagi\n5\nh\n";

std::vector<double> sentdbm(const RunResult& r) {
    std::vector<double> levels;
    for (const std::string& line : r.sent) levels.push_back(std::strtod(line.c_str(), nullptr));
    return levels;
}

// The antenna 20 dB weaker over a steady floor at -90 dBm: the back of the pattern, over 25 dB
// below the floor, reads the floor itself; the peak, a signal as strong as the noise, reads 3 dB
// above it (a power sum, not a clamp); nothing reads below the floor.
TEST(SimulatorFloor, TheBackOfAWeakPatternReadsTheFloor) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--floor", "-90", "--gain", "-20"},
                                          .settings = settingswith({"POINTS = 290"}),
                                          .input = typing});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> levels = sentdbm(r);
    ASSERT_EQ(levels.size(), 290u);
    // The antenna turns evenly through 360 degrees over the sweep: readings 101 to 191 face 124.6
    // to 236.7 degrees, where the array is at least 25 dB down.
    for (std::size_t i = 100; i <= 190; ++i) EXPECT_EQ(levels[i], -90.0) << "reading " << i + 1;
    const double peak = std::round(4 * (-90 + 10 * std::log10(2.0))) / 4;
    EXPECT_EQ(levels.front(), peak);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), peak);
    EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), -90.0);
}

// The operator switches the source off once the scan runs (making the file the simulator watches):
// the sweep read after it is the range's noise alone, scattered as a real analyser's is in zero
// span, its mean at the floor and its 95th percentile 2 dB above it, with nothing of the pattern.
TEST(SimulatorFloor, ASweepReadAfterTheSourceIsSwitchedOffIsNoiseAlone) {
    Scratch scratch;
    const RunResult r =
        runscan(scratch, {.simargs = {"--model", "basic", "--floor", "-95", "--source-off", scratch.path("source-off")},
                          .settings = settingswith({"POINTS = 290"}),
                          .input = typing,
                          .actionat = "Running scan\n",
                          .action = "touch source-off"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> levels = sentdbm(r);
    ASSERT_EQ(levels.size(), 290u);
    std::sort(levels.begin(), levels.end());
    const double p95 = levels[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(levels.size()))) - 1];
    EXPECT_NEAR(p95, -95 + 2, 1.0);
    EXPECT_NEAR(std::accumulate(levels.begin(), levels.end(), 0.0) / static_cast<double>(levels.size()), -95, 0.3);
    // The pattern's peak would read -70 dBm; the noise stays within 5 of its 1.2 dB deviations.
    EXPECT_LT(levels.back(), -95 + 6);
    EXPECT_GT(levels.front(), -95 - 6);
}

}  // namespace
}  // namespace antscan::e2e
