/*
 * Tests compare and the outputs built from it, using synthetic cardioid-like patterns whose
 * strongest reading is chosen, so that every level against the first file is known in advance. The
 * tests cover the dB difference and estimated gain on one scale, a file at exactly full scale kept
 * off that scale, the CSV's interpolated and empty cells, and the SVG's traces, legend and table.
 */
#include "plpview/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace plpview {
namespace {

// A cardioid-like pattern of n readings over the scan, its strongest reading `peak` (full scale 1000).
Pattern synthetic(const std::string& file, double peak, double scan = 360, std::size_t n = 361) {
    Pattern p;
    p.file = file;
    p.plot.scan = scan;
    p.plot.name = "antenna " + file;
    p.plot.polarisation = "Horizontal";
    p.plot.date = "15/12/26 10:00:00";
    for (std::size_t i = 0; i < n; ++i) {
        const double a = angleof(i, n, scan) * std::acos(-1.0) / 180;
        // The squared factor is 1 at 0 degrees, so the strongest reading is `peak`. At 180 degrees
        // it is 0.1² = 0.01, that is -40 dB.
        p.plot.readings.push_back(peak * (0.55 + 0.45 * std::cos(a)) * (0.55 + 0.45 * std::cos(a)));
    }
    // The figures come from analyse with no noise floor, as compare leaves them when no noise is
    // given.
    p.figures = analyse(p.plot.readings, p.plot.scan);
    return p;
}

double strongest(const std::vector<double>& db) { return *std::max_element(db.begin(), db.end()); }

TEST(Compare, OneScaleGivesTheDifferenceInGain) {
    // A ratio of about 1.995 in level, which compare turns back into 6 dB.
    const double sixdb = std::pow(10.0, 6.0 / 20);
    const Comparison c = compare({synthetic("dipole.PLP", 150), synthetic("yagi.PLP", 150 * sixdb)}, true, 2.15);
    ASSERT_EQ(c.patterns.size(), 2u);
    ASSERT_TRUE(c.patterns[1].againstfirst);
    EXPECT_NEAR(*c.patterns[1].againstfirst, 6.0, 0.05);
    // 2.15 dBi for the dipole plus 6.0 dB gives 8.15; the console text rounds it to 8.2.
    EXPECT_NEAR(*c.patterns[1].gaindbi, 8.15, 0.05);
    EXPECT_TRUE(c.notes.empty());
    // On one scale the weaker antenna is drawn 6 dB inside the stronger one.
    EXPECT_NEAR(strongest(drawndb(c, c.patterns[0])), -6.0, 0.05);
    const std::vector<std::string> text = comparisontext(c);
    EXPECT_NE(std::find(text.begin(), text.end(), "yagi.PLP: +6.0 dB against dipole.PLP (estimated gain 8.2 dBi)"),
              text.end());
    // Without --common each is drawn against its own strongest reading, and nothing is compared.
    const Comparison apart = compare({synthetic("dipole.PLP", 150), synthetic("yagi.PLP", 300)}, false, std::nullopt);
    EXPECT_FALSE(apart.patterns[1].againstfirst);
    EXPECT_EQ(strongest(drawndb(apart, apart.patterns[0])), 0.0);
}

TEST(Compare, AFileScaledToItselfIsNotPutOnTheCommonScale) {
    // The peak of exactly 1000 marks the middle file as scaled to itself. The yagi is still
    // measured against the dipole: 300 against 150 gives 20·log10(2).
    const Comparison c = compare({synthetic("dipole.PLP", 150), synthetic("norm99.PLP", 1000), synthetic("yagi.PLP", 300)},
                                 true, std::nullopt);
    EXPECT_FALSE(c.patterns[1].oncommonscale);
    EXPECT_FALSE(c.patterns[1].againstfirst);
    ASSERT_TRUE(c.patterns[2].againstfirst);
    EXPECT_NEAR(*c.patterns[2].againstfirst, 20 * std::log10(2.0), 1e-9);
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_NE(c.notes[0].find("norm99.PLP cannot be compared on one scale"), std::string::npos) << c.notes[0];
    EXPECT_NE(c.notes[0].find("NORM 99"), std::string::npos);
    // Off the common scale, the file is drawn against its own strongest reading, at 0 dB.
    EXPECT_EQ(strongest(drawndb(c, c.patterns[1])), 0.0);
    // When the first file is the one, nothing can be given against it.
    const Comparison first = compare({synthetic("norm99.PLP", 1000), synthetic("yagi.PLP", 300)}, true, 2.15);
    EXPECT_FALSE(first.patterns[1].againstfirst);
    EXPECT_FALSE(first.patterns[1].gaindbi);
    // One note names the self-scaled file; the other says nothing is given against it.
    EXPECT_EQ(first.notes.size(), 2u);
}

TEST(Compare, CsvHasAColumnPerFileOnTheFirstFilesAngles) {
    // Five readings over 360 degrees against three over 180. Without a common scale each file
    // starts at 0 dB at angle 0.
    const Comparison c = compare({synthetic("full.PLP", 500, 360, 5), synthetic("half.PLP", 500, 180, 3)}, false, std::nullopt);
    const std::string csv = comparisoncsv(c);
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2) rows.push_back(csv.substr(at, end - at));
    // The heading row plus one row per reading of the first file.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "angle_deg,full.PLP,half.PLP");
    EXPECT_EQ(rows[1], "0.000,0.000,0.000");
    // 90 degrees: the half scan's middle reading, exactly; 270: past its end, so empty.
    EXPECT_EQ(rows[2].substr(0, 6), "90.000");
    // At 90 degrees both shapes give 0.55², so the interpolated half-scan cell equals the
    // full-scan cell exactly.
    EXPECT_EQ(rows[2].substr(rows[2].rfind(',')), "," + std::string(rows[2].substr(rows[2].find(',') + 1, rows[2].rfind(',') - rows[2].find(',') - 1)));
    // Row 4 is 270 degrees, past the half scan's end, so its cell is empty.
    EXPECT_EQ(rows[4].substr(rows[4].rfind(',')), ",");
}

TEST(Compare, PictureHasAPathPerFileAndTheLegend) {
    // b is a half scan, and c at exactly 1000 is drawn on its own scale.
    const Comparison c = compare({synthetic("a.PLP", 150), synthetic("b.PLP", 300, 180, 181), synthetic("c.PLP", 1000)}, true,
                                 std::nullopt);
    const std::string svg = drawcomparison(c);
    std::size_t paths = 0;
    // Counts trace paths only; no model paths are drawn because modeldb is empty.
    for (std::size_t at = 0; (at = svg.find("<path id=\"trace-", at)) != std::string::npos; ++at) ++paths;
    EXPECT_EQ(paths, 3u);
    EXPECT_NE(svg.find("<g id=\"legend\">"), std::string::npos);
    for (const char* label : {"a.PLP: antenna a.PLP, Horizontal, 15/12/26 10:00:00", "c.PLP: antenna c.PLP", "(own scale)",
                              "<g id=\"table\"", "cannot be compared on one scale"}) {
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
    // The half-circle pattern is an open line, the full circles closed.
    const std::size_t half = svg.find("<path id=\"trace-2\"");
    // The half scan's path must not contain the closing " Z".
    EXPECT_EQ(svg.substr(half, svg.find("/>", half) - half).find(" Z"), std::string::npos);
    const std::size_t full = svg.find("<path id=\"trace-1\"");
    EXPECT_NE(svg.substr(full, svg.find("/>", full) - full).find(" Z"), std::string::npos);
}

}  // namespace
}  // namespace plpview
