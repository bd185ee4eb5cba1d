#include "plpview/polarcanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plpview {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Worked by hand: the -40 dB floor at the centre, 0 dB on the outer ring of radius 50, linear between.
TEST(PolarCanvas, LevelsAndAnglesLandWhereTheDiagramSays) {
    const PolarCanvas azimuth{100, 200, 50};
    EXPECT_DOUBLE_EQ(azimuth.r(0), 50);
    EXPECT_DOUBLE_EQ(azimuth.r(-20), 25);
    EXPECT_DOUBLE_EQ(azimuth.r(-40), 0);
    EXPECT_DOUBLE_EQ(azimuth.r(-75), 0);
    EXPECT_DOUBLE_EQ(azimuth.r(6), 57.5);
    const PolarCanvas held{100, 200, 50, false, 6};
    EXPECT_DOUBLE_EQ(held.r(10), 57.5);
    EXPECT_DOUBLE_EQ(held.r(-20), 25);

    // Azimuth: 0 at the top, 90 to the right (clockwise). Vertical: 0 (the horizon in front) to the
    // right, 90 (straight down) at the bottom.
    const PolarCanvas vertical{100, 200, 50, true};
    const struct {
        const PolarCanvas* canvas;
        double degrees, x, y;
    } points[] = {
        {&azimuth, 0, 100, 150}, {&azimuth, 90, 150, 200}, {&azimuth, 180, 100, 250}, {&azimuth, 270, 50, 200},
        {&vertical, 0, 150, 200}, {&vertical, 90, 100, 250}, {&vertical, 180, 50, 200}, {&vertical, 270, 100, 150},
    };
    for (const auto& p : points) {
        EXPECT_NEAR(p.canvas->x(50, p.degrees), p.x, 1e-9) << p.degrees << (p.canvas->vertical ? " vertical" : "");
        EXPECT_NEAR(p.canvas->y(50, p.degrees), p.y, 1e-9) << p.degrees << (p.canvas->vertical ? " vertical" : "");
    }
}

TEST(PolarCanvas, TracesBandsAndGrids) {
    const PolarCanvas c{100, 200, 50};
    const std::vector<double> db{0, -20, 0, -20};
    const std::vector<double> at{0, 90, 180, 270};
    auto angle = [&](std::size_t i) { return at[i]; };
    EXPECT_EQ(c.path(db, angle, true), "M100.00,150.00 L125.00,200.00 L100.00,250.00 L75.00,200.00 Z");
    EXPECT_EQ(c.path(db, angle, false), "M100.00,150.00 L125.00,200.00 L100.00,250.00 L75.00,200.00");

    // The band reaches the floor's level; a floor below the diagram's is not drawn.
    EXPECT_EQ(c.noiseband(-20), "<circle class=\"noise-floor\" cx=\"100.0\" cy=\"200.0\" r=\"25.00\" fill=\"#e4e4e4\"/>\n");
    EXPECT_EQ(c.noiseband(-45), "");

    const std::string full = c.grid(18, true);
    EXPECT_EQ(count(full, "<circle"), 5u);
    EXPECT_EQ(count(full, "stroke-dasharray=\"4 3\""), 1u);
    EXPECT_EQ(count(full, "<line"), 12u);
    EXPECT_NE(full.find(">-40 dB<"), std::string::npos);
    EXPECT_EQ(c.grid(18, false).find(">-40 dB<"), std::string::npos);
    // The 90 degree label 18 beyond the outer ring, to the right (and 5 lower, on the text's baseline).
    EXPECT_NE(full.find("<text x=\"168.0\" y=\"205.0\">90\xc2\xb0</text>"), std::string::npos);

    const PolarCanvas vertical{100, 200, 50, true};
    const std::string light = vertical.lightgrid(false);
    EXPECT_EQ(count(light, "<circle"), 4u);
    EXPECT_EQ(count(light, "<line"), 4u);
    for (const char* quarter : {"0\xc2\xb0 front", "90\xc2\xb0 down", "180\xc2\xb0 back", "270\xc2\xb0 up"}) {
        EXPECT_NE(light.find(quarter), std::string::npos) << quarter;
    }
    EXPECT_EQ(count(c.lightgrid(true), "<line"), 12u);
    EXPECT_EQ(c.lightgrid(true).find("front"), std::string::npos);
}

TEST(PolarCanvas, PageAndText) {
    EXPECT_EQ(svgpage(720, 860),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"860\" "
              "viewBox=\"0 0 720 860\" font-family=\"sans-serif\" font-size=\"13\">\n<rect width=\"720\" height=\"860\" fill=\"white\"/>\n");
    EXPECT_EQ(svgtext(1, 2.5, "a < b & \"c\"", " fill=\"#666\""),
              "<text x=\"1.0\" y=\"2.5\" fill=\"#666\">a &lt; b &amp; &quot;c&quot;</text>\n");
}

}  // namespace
}  // namespace plpview
