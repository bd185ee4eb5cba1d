/*
 * Checks both conversions against hand-worked dBm and millivolt pairs, and their exact results at
 * the reference, far below it and at zero.
 */
#include "units/levels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace antscan {
namespace {

// Worked out by hand: 224 mV x 10^(dB / 20).
TEST(Levels, DbmToMillivoltsAndBack) {
    const struct {
        double dbm, millivolts;
    } cases[] = {
        {0, 224},
        {20, 2240},
        {-20, 22.4},
        {-40, 2.24},
        {-60, 0.224},
        {6.020599913279624, 448},  // 20 log10(2): twice the voltage
    };
    for (const auto& c : cases) {
        // The voltage tolerance is relative, so for 448 mV it is about 4.5e-13 mV.
        EXPECT_NEAR(leveltomillivolts(c.dbm), c.millivolts, c.millivolts * 1e-15) << c.dbm;
        EXPECT_NEAR(millivoltstolevel(c.millivolts), c.dbm, 1e-12) << c.millivolts;
    }
}

TEST(Levels, ExactAtTheReferenceAndZeroForNothing) {
    EXPECT_EQ(leveltomillivolts(0), 224.0);
    EXPECT_EQ(millivoltstolevel(224), 0.0);
    // Minus a million dB must underflow to exactly zero.
    EXPECT_EQ(leveltomillivolts(-1e6), 0.0);
    EXPECT_EQ(millivoltstolevel(0), -HUGE_VAL);
}

}  // namespace
}  // namespace antscan
