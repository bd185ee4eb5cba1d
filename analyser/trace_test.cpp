/*
 * Checks the level-to-millivolt conversion, scaling a sweep so that its reference lands at 1000,
 * the scaling failures, and reading one reply line, all against fixed figures.
 */
#include "analyser/trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "numbers/formatreal.h"

namespace antscan {
namespace {

// The figures fit 224 mV times 10 to the power level/20, so -60 gives 224 × 0.001 = 0.224. With
// NORM 99 the strongest reading becomes 1000, so -66 gives 1000 × 0.11226594/0.224 = 501.187.
TEST(Trace, LevelConversionAndScalingMatchTheWorkedExampleToTheLastDigit) {
    const std::vector<double> valLin = {leveltomillivolts(-60), leveltomillivolts(-66), leveltomillivolts(-87.5)};
    EXPECT_EQ(formatreal(valLin[0]), "0.224");
    EXPECT_EQ(formatreal(valLin[1]), "0.11226594033250904");
    EXPECT_EQ(formatreal(valLin[2]), "0.009446001676800242");
    const std::vector<double> valNorm = normalisetrace(valLin, 99);
    ASSERT_EQ(valNorm.size(), 3u);
    EXPECT_EQ(formatreal(valNorm[0]), "1000.0");
    EXPECT_EQ(formatreal(valNorm[1]), "501.18723362727246");
    EXPECT_EQ(formatreal(valNorm[2]), "42.169650342858226");
}

TEST(Trace, ScalingToAReferenceLevel) {
    EXPECT_EQ(leveltomillivolts(0), 224.0);
    // A reading at exactly the reference scales to exactly 1000; stronger ones go above, unclipped.
    EXPECT_EQ(normalisetrace({leveltomillivolts(0)}, 0), std::vector<double>{1000.0});
    EXPECT_EQ(normalisetrace({leveltomillivolts(-30)}, -30), std::vector<double>{1000.0});
    // -20 is 10 dB above the -30 reference, so the reading scales to 1000 × 10^(10/20) ≈ 3162.
    EXPECT_GT(normalisetrace({leveltomillivolts(-20)}, -30)[0], 3000.0);
    // With NORM 99, equal readings all tie for the strongest, so each one becomes 1000.
    EXPECT_EQ(normalisetrace({5.0, 5.0, 5.0}, 99), (std::vector<double>{1000.0, 1000.0, 1000.0}));
    // An empty sweep scaled to a numeric reference gives an empty result, while the same sweep
    // with NORM 99 throws, as the next test shows.
    EXPECT_TRUE(normalisetrace({}, 0).empty());
}

TEST(Trace, ScalingThatCannotGiveFiniteValuesIsAnError) {
    const struct {
        const char* name;
        std::vector<double> valLin;
        std::int64_t Nlevel;
    } cases[] = {
        {"no readings with NORM 99", {}, 99},
        {"every reading converts to 0 mV", {0.0, 0.0}, 99},
        {"reference converts to 0 mV", {1.0}, -8000},
        {"reference overflows", {1.0}, 8000},
        {"reading overflows once scaled", {std::numeric_limits<double>::max()}, -100},
    };
    for (const auto& c : cases) {
        // The case name tells which entry failed when one of them does not throw.
        SCOPED_TRACE(c.name);
        EXPECT_THROW(normalisetrace(c.valLin, c.Nlevel), std::runtime_error);
    }
}

// readlevel turns one reply line into millivolts, or nullopt when the line is not a lone level.
// Only the text up to the first CR LF counts, and blanks around the number are allowed.
TEST(Trace, EachLineIsJudgedByItself) {
    const struct {
        const char* line;
        std::optional<double> millivolts;
    } cases[] = {
        {"-60\r\n", leveltomillivolts(-60)},
        {"-60\n", leveltomillivolts(-60)},
        {"  -60  \r\n", leveltomillivolts(-60)},
        {"-6.000000e+01\r\n", leveltomillivolts(-60)},
        {"-8.75e+01\r\n", leveltomillivolts(-87.5)},
        {"-60", leveltomillivolts(-60)},  // partial line ended by a gap
        {"-60\r\nrest\r\n", leveltomillivolts(-60)},  // cut at the first CR LF
        {"", std::nullopt},
        {"data 2\r\n", std::nullopt},
        {"ch> ", std::nullopt},
        {"-60 dBm\r\n", std::nullopt},
        {"nan\r\n", std::nullopt},
        {"1e400\r\n", std::nullopt},  // converts to infinity: dropped
        {"9000\r\n", std::nullopt},   // overflows in the conversion: dropped
        {"-60\xff\r\n", std::nullopt},
        {"\xc0\xaf-60\r\n", std::nullopt},
        {"-60\xed\xa0\x80\r\n", std::nullopt},
        // The analyser firmware's own spellings.
        {"-8.050000e+01\r\n", leveltomillivolts(-80.5)},
        {"0\r\n", 224.0},
        {"-:.000000e+01\r\n", leveltomillivolts(-100)},  // older firmware: ":" is a first digit of ten
        {":.000000e+00\r\n", leveltomillivolts(10)},
        {"-\x19\r\n", 0.0},                              // infinitely weak
        {"\x19\r\n", HUGE_VAL},                          // infinitely strong: capture reports it
        {"-1:.5\r\n", std::nullopt},                      // ":" only as the first digit
        {"-\x19\x19\r\n", std::nullopt},
        {"-1e400\r\n", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Comparing optionals checks presence and value together, so a wrong millivolt figure
        // fails the test as surely as a wrongly rejected line.
        EXPECT_EQ(readlevel(c.line), c.millivolts);
    }
}

}  // namespace
}  // namespace antscan
