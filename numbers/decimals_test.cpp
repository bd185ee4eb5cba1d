/*
 * Checks both formats against a table of values, comparing each value's one-decimal text and its
 * %g text.
 */
#include "numbers/decimals.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

// -0.04 rounds to "-0.0" and keeps its sign, and %g switches to exponent form once a value needs
// more than six significant digits, as 1234567 shows.
TEST(Decimals, OneDecimalAndShortestDegrees) {
    const struct {
        double value;
        const char* onedecimal;
        const char* degrees;
    } cases[] = {
        {0, "0.0", "0"},
        {30, "30.0", "30"},
        {-15.5, "-15.5", "-15.5"},
        {360, "360.0", "360"},
        {12.26, "12.3", "12.26"},
        {0.05, "0.1", "0.05"},             // 0.05 is a little above it
        {-0.04, "-0.0", "-0.04"},
        {123456.7, "123456.7", "123457"},  // %g keeps six digits
        {1234567, "1234567.0", "1.23457e+06"},
    };
    for (const auto& c : cases) {
        // The value is streamed after each check, so a failure names its case.
        EXPECT_EQ(onedecimal(c.value), c.onedecimal) << c.value;
        EXPECT_EQ(degreestext(c.value), c.degrees) << c.value;
    }
}

}  // namespace
}  // namespace antscan
