/*
 * Checks formatreal's exact text against a table that covers both zeros, both layout boundaries, a
 * subnormal and the largest double. It then checks that a geometric sweep of values reads back bit
 * for bit through from_chars.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "numbers/formatreal.h"

namespace antscan {
namespace {

// The pairs 0.0001 and 1e-05, and 1e15 and 1e16, sit on either side of the switch between
// positional and exponent layout.
TEST(FormatReal, ShortestRoundTripLaidOutByExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {1000.0, "1000.0"},
        {0.5, "0.5"},
        {1.0, "1.0"},
        {-2.0, "-2.0"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-05, "1e-05"},
        {-1e-05, "-1e-05"},
        {3.162277660168379e-05, "3.162277660168379e-05"},
        {1e15, "1000000000000000.0"},
        {1234567890123456.0, "1234567890123456.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {1e100, "1e+100"},
        {1e-100, "1e-100"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {501.18723362727246, "501.18723362727246"},
        {42.169650342858226, "42.169650342858226"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"},
        {12.0, "12.0"},
        {120.0, "120.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatreal(c.value), c.text);
    }
}

TEST(FormatReal, EveryTextReadsBackExactly) {
    // A spread of values across the whole range, each of which must round-trip.
    double v = 1.2345678901234567e-310;
    // Each step multiplies by about the square root of three, so 2000 steps span about 477
    // decades, from the subnormal range up to about 1e167.
    for (int i = 0; i < 2000; ++i, v *= 1.7320508075688772) {
        if (!std::isfinite(v)) break;
        const std::string text = formatreal(v);
        double back = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(ec, std::errc()) << text;
        // The end-pointer check makes sure the whole text is consumed, not just a prefix such as
        // the digits before an exponent.
        ASSERT_EQ(ptr, text.data() + text.size()) << text;
        // This is exact equality with no tolerance, so any lost or changed last digit fails here.
        ASSERT_EQ(back, v) << text;
    }
}

}  // namespace
}  // namespace antscan
