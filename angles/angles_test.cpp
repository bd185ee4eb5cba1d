/*
 * Checks the angle helpers against tables of exact results.
 */
#include "angles/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace antscan {
namespace {

// 1e6 + 0.5 is 2777 whole turns (999720) plus 280.5, and -359.75 + 360 is 0.25.
TEST(Angles, WrappedToOneTurnForAnyAngle) {
    // The smallest positive double must come through wrapping unchanged, which shows the remainder
    // stays exact.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        double degrees, wrapped;
    } cases[] = {
        {0, 0},          {-0.0, 0},     {359.5, 359.5}, {360, 0},      {725, 5},
        {-0.5, 359.5},   {-360, 0},     {-361, 359},    {-720, 0},     {-725, 355},
        {-1e-20, 0},     // 360 - 1e-20 is 360 in doubles: the turn's start
        {tiny, tiny},    {0.1, 0.1},    {360.25, 0.25}, {-359.75, 0.25}, {1e6 + 0.5, 280.5},
    };
    for (const auto& c : cases) {
        const double w = wrap360(c.degrees);
        EXPECT_EQ(w, c.wrapped) << c.degrees;
        // -0.0 must come back as +0, which EXPECT_EQ alone cannot tell, since -0 == 0.
        EXPECT_FALSE(std::signbit(w)) << c.degrees;
        EXPECT_TRUE(w >= 0 && w < 360) << c.degrees;
    }
}

TEST(Angles, NearestTurnHalfwayClockwise) {
    const struct {
        double turns, nearest;
    } cases[] = {
        {0, 0}, {0.49, 0}, {0.5, 1}, {0.51, 1}, {1.5, 2}, {-0.49, 0}, {-0.5, 0}, {-0.51, -1}, {-1.5, -1}, {-2.5, -2},
    };
    for (const auto& c : cases) EXPECT_EQ(nearestturn(c.turns), c.nearest) << c.turns;
}

TEST(Angles, PlotAnglesSpreadEvenly) {
    const struct {
        std::size_t index, count;
        double scan, angle;
    } cases[] = {
        {0, 1, 360, 0}, {0, 5, 360, 0}, {1, 5, 360, 90}, {4, 5, 360, 360}, {2, 5, 180, 90}, {1, 4, 360, 120},
        {1, 451, 360, 0.8}, {450, 451, 180, 180},
    };
    // These use near-equality, because results such as 360 × 1/450 = 0.8 are not exact in binary.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(plotangle(c.index, c.count, c.scan), c.angle) << c.index << " of " << c.count;
}

}  // namespace
}  // namespace antscan
