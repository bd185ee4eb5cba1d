/*
 * Checks that a Scale means the strongest reading only for a norm of 99 or for readings peaking at
 * exactly 1000, and otherwise carries a level or leaves it unknown.
 */
#include "units/scale.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(Scale, NormNinetyNineIsTheStrongestReading) {
    const struct {
        std::int64_t norm;
        bool strongest;
        std::optional<double> level;
    } cases[] = {{99, true, std::nullopt}, {0, false, 0.0}, {-30, false, -30.0}, {98, false, 98.0}, {100, false, 100.0}};
    for (const auto& c : cases) {
        const Scale s = normscale(c.norm);
        EXPECT_EQ(s.strongest, c.strongest) << c.norm;
        EXPECT_EQ(s.level, c.level) << c.norm;
    }
}

TEST(Scale, NormLineOfASessionFile) {
    const struct {
        const char* text;
        bool strongest;
        std::optional<double> level;
    } cases[] = {
        {"99", true, std::nullopt}, {"99.0", true, std::nullopt}, {"-30", false, -30.0}, {" -7.5 ", false, -7.5},
        {"", false, std::nullopt},  {"strongest", false, std::nullopt}, {"inf", false, std::nullopt},
    };
    // "99.0" matches because the comparison is numeric, while empty, wordy and infinite text leave
    // both fields unset.
    for (const auto& c : cases) {
        const Scale s = normscale(std::string(c.text));
        EXPECT_EQ(s.strongest, c.strongest) << c.text;
        EXPECT_EQ(s.level, c.level) << c.text;
    }
}

TEST(Scale, ReadingsAtExactlyFullScaleWereScaledToTheStrongest) {
    const struct {
        std::vector<double> values;
        bool strongest;
    } cases[] = {
        {{1000.0, 3.5, 0}, true},
        {{12, 1000.0}, true},
        {{999.9999999999999, 3}, false},
        {{1000.0000000000001}, false},
        {{500, 20}, false},
        {{}, false},
    };
    // Values just below and just above 1000 show that no tolerance is allowed.
    for (const auto& c : cases) {
        const Scale s = scaleofreadings(c.values);
        EXPECT_EQ(s.strongest, c.strongest);
        // No reading pattern ever yields a known level.
        EXPECT_FALSE(s.level);
    }
}

}  // namespace
}  // namespace antscan
