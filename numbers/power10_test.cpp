#include "numbers/power10.h"

#include <gtest/gtest.h>

#include <cmath>

namespace antscan {
namespace {

// Expected values are 10^q worked out to 60 digits and rounded once to the nearest double. The
// three at -9.9... are cases where a common pow() is one unit off in the last place.
TEST(Power10, CorrectlyRounded) {
    const struct {
        double q, expected;
    } cases[] = {
        {-0x1.8000000000000p+1, 0x1.0624dd2f1a9fcp-10},  // -3 -> 0.001
        {-0x1.a666666666666p+1, 0x1.06c4363887513p-11},  // -3.3 (-66 dB)
        {-0x1.1800000000000p+2, 0x1.61bea2721385fp-15},  // -4.375 (-87.5 dB)
        {0x0.0p+0, 0x1.0000000000000p+0},
        {0x1.0000000000000p+0, 0x1.4000000000000p+3},
        {0x1.0000000000000p+1, 0x1.9000000000000p+6},
        {0x1.e000000000000p+3, 0x1.c6bf526340000p+49},  // 1e15
        {0x1.6000000000000p+4, 0x1.0f0cf064dd592p+73},  // 1e22
        {-0x1.3e00d1b7174e6p+3, 0x1.fbc2f5772287bp-34},
        {-0x1.3881d7dbf460ap+3, 0x1.79088cc67a16cp-33},
        {-0x1.31710cb2959d7p+3, 0x1.396fcaa410b69p-32},
        {0x1.0000000000000p-1, 0x1.94c583ada5b53p+1},
        {-0x1.999999999999ap-5, 0x1.c8520affa0a4bp-1},
        {0x1.3440000000000p+8, 0x1.fa788589d81d3p+1023},  // near the top of the range
        {-0x1.2c80000000000p+8, 0x1.b1b75833790cap-999},
        {0x1.b7cdfd9d7bdbbp-34, 0x1.00000000fd2c0p+0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_EQ(power10(c.q), c.expected);
    }
}

TEST(Power10, OutOfRange) {
    EXPECT_EQ(power10(309), HUGE_VAL);
    EXPECT_EQ(power10(1e300), HUGE_VAL);
    EXPECT_EQ(power10(-400), 0.0);
    EXPECT_EQ(power10(-1e300), 0.0);
    EXPECT_TRUE(std::isnan(power10(NAN)));
}

}  // namespace
}  // namespace antscan
