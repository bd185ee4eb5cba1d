#include "plpview/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace plpview {
namespace {

// A trace of a million readings is drawn with a few thousand points, its strongest reading and its
// deepest null among them; a short trace keeps every reading.
TEST(Svg, AHugeTraceIsDrawnAtThePicturesResolution) {
    const std::size_t n = 1000001;
    PlotFile plot;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 360.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        // A lobe at 0 and one narrow null, a single reading, at 123.456 degrees.
        plot.readings.push_back(i == 342933 ? 0.001 : 1000 * (1.1 + std::cos(a * 3.14159265358979 / 180)) / 2.1);
    }
    const std::string svg = drawsvg(plot, analyse(plot.readings, 360));
    const std::size_t from = svg.find("<path id=\"trace\" d=\"M");
    ASSERT_NE(from, std::string::npos);
    const std::string path = svg.substr(from, svg.find('"', from + 20) - from);
    std::size_t points = 1;
    for (const char c : path) points += c == 'L';
    EXPECT_LE(points, 4001u);
    EXPECT_GE(points, 3000u);
    // The peak on the outer ring (radius 280 above the centre at 360, 400), the null at the centre
    // (below the -40 dB floor).
    EXPECT_NE(path.find("M360.00,120.00"), std::string::npos) << path.substr(0, 40);
    EXPECT_NE(path.find(" L360.00,400.00"), std::string::npos);
    EXPECT_LT(svg.size(), 200000u);
    EXPECT_EQ(traceindices({3, 1, 2}), (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace plpview
