/*
 * Checks each name builder: a path glued on with no separator, a non-ASCII test name passed
 * through byte for byte, and cut names for each mix of polarisation, vertical and elevation.
 */
#include "plotfile/filenames.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(FileNames, EachFileOfASession) {
    EXPECT_EQ(plotname("yagi"), "yagi.PLP");
    EXPECT_EQ(sessionname("yagi"), "yagi-session.csv");
    EXPECT_EQ(sessionfilename("/data/", "yagi"), "/data/yagi-session.csv");
    EXPECT_EQ(sessionfilename("", "Quad f\xc3\xbcr 2m"), "Quad f\xc3\xbcr 2m-session.csv");
    const struct {
        CutNaming cut;
        const char* name;
    } cases[] = {
        {{}, "yagi.PLP"},
        {{'H', false, std::nullopt}, "yagi-H.PLP"},
        {{'V', true, std::nullopt}, "yagi-V-vertical.PLP"},
        {{0, true, 30.0}, "yagi-vertical.PLP"},  // a vertical cut has no elevation of its own
        {{'H', false, 30.0}, "yagi-H-el30.PLP"},
        {{0, false, -15.5}, "yagi-el-15.5.PLP"},
        {{0, false, 0.0}, "yagi-el0.PLP"},
    };
    // The elevation goes through degreestext, so -15.5 gives "el-15.5" with its minus sign and 0.0
    // gives "el0".
    for (const auto& c : cases) EXPECT_EQ(cutplotname("yagi", c.cut), c.name);
}

}  // namespace
}  // namespace antscan
