/*
 * Checks the nearest-rank floor on shuffled, odd-sized, single and spiked readings, and that empty
 * or all-absent input gives negative infinity.
 */
#include "analyser/noisefloor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analyser/trace.h"

namespace antscan {
namespace {

std::vector<double> millivolts(const std::vector<double>& dbm) {
    std::vector<double> v;
    // Infinite levels become 0 mV, the reading that noisefloordbm turns into negative infinity.
    for (double d : dbm) v.push_back(std::isinf(d) ? 0.0 : leveltomillivolts(d));
    return v;
}

// Nearest rank: the reading at place ceil(0.95 n) in ascending order, whatever order they came in.
TEST(NoiseFloor, TheNinetyFifthPercentileByNearestRank) {
    std::vector<double> twenty;
    // 7 and 20 share no factor, so (i * 7) % 20 takes each of 0..19 once: the set is -120..-101,
    // and its 19th smallest is -102.
    for (int i = 0; i < 20; ++i) twenty.push_back(-120.0 + ((i * 7) % 20));  // -120 .. -101, shuffled
    std::vector<double> hundredone;
    // 37 and 101 share no factor, so each offset 0..100 occurs once; the rank is (10100 - 505 +
    // 99) / 100 = 96, which is offset 95.
    for (int i = 0; i < 101; ++i) hundredone.push_back(-110.0 + 0.1 * ((i * 37) % 101));
    const struct {
        const char* name;
        std::vector<double> dbm;
        double floor;
    } cases[] = {
        {"twenty readings: the 19th", twenty, -102.0},
        {"101 readings: the 96th", hundredone, -110.0 + 0.1 * 95},
        {"one reading", {-97.25}, -97.25},
        {"a spike above the rest does not set it", {-100, -100, -100, -100, -100, -100, -100, -100, -100, -100,
                                                    -100, -100, -100, -100, -100, -100, -100, -100, -100, -40},
         -100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(noisefloordbm(millivolts(c.dbm)), c.floor, 1e-9);
    }
    EXPECT_TRUE(std::isinf(noisefloordbm(millivolts({-HUGE_VAL, -HUGE_VAL}))));
    EXPECT_TRUE(std::isinf(noisefloordbm({})));
}

}  // namespace
}  // namespace antscan
