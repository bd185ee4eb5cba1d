/*
 * Checks readreal against a table of texts: whether each one reads and, if it does, its exact
 * value and sign bit.
 */
#include "numbers/readreal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace antscan {
namespace {

// A text, whether readreal should accept it, and the expected value, which is ignored when the
// text does not read.
struct Case {
    const char* text;
    bool reads;
    double value;
};

TEST(ReadReal, PlainDecimalFormOnly) {
    const double inf = std::numeric_limits<double>::infinity();
    // The infinite and zero rows test both directions of the out-of-range decision, including an
    // exponent too long for any integer type. The rejected rows cover special names, hexadecimal,
    // digit separators, trailing units, doubled signs and non-ASCII digits.
    const Case cases[] = {
        {"145", true, 145},
        {"  145.5  ", true, 145.5},
        {"+300", true, 300},
        {"-87.5", true, -87.5},
        {"-8.75e+01", true, -87.5},
        {"1E3", true, 1000},
        {"2.5e-3", true, 0.0025},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"0", true, 0},
        {"-0.0", true, -0.0},
        {"\t-60\r\n", true, -60},
        {"-60\n", true, -60},
        {"1e400", true, inf},
        {"-1e400", true, -inf},
        {"123456789e305", true, inf},
        {"0.000001e-400", true, 0},
        {"1e-400", true, 0},
        {"1e99999999999999999999", true, inf},
        {"", false, 0},
        {"   ", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"+.e5", false, 0},
        {"e5", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"inf", false, 0},
        {"-Infinity", false, 0},
        {"nan", false, 0},
        {"NaN", false, 0},
        {"0x1A", false, 0},
        {"0x1p3", false, 0},
        {"1,000", false, 0},
        {"1'000", false, 0},
        {"1_000", false, 0},
        {"1 000", false, 0},
        {"-87.5 dBm", false, 0},
        {"--5", false, 0},
        {"+-5", false, 0},
        {"1.2.3", false, 0},
        {"1e5.5", false, 0},
        {"data 2", false, 0},
        {"ch> ", false, 0},
        {"\xef\xbc\x91", false, 0},  // a full-width digit one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> got = readreal(c.text);
        // ASSERT ends the test on a wrong accept or reject, so *got is never taken from an empty
        // optional.
        ASSERT_EQ(got.has_value(), c.reads);
        if (c.reads) {
            EXPECT_EQ(*got, c.value);
            // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared separately, as
            // the "-0.0" row needs.
            EXPECT_EQ(std::signbit(*got), std::signbit(c.value));
        }
    }
}

}  // namespace
}  // namespace antscan
