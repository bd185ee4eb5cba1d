// plpview and the range's noise floor: the figures it limits printed as bounds, its band in the
// pictures, the model compared only well above it, the Planet file's losses stopping at it, and a
// session of one cut measured without a rotator. The fixtures are built here, their expected
// figures worked out here from the levels they were built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/planet.h"

namespace antscan::e2e {
namespace {

const double pi = std::acos(-1.0);

std::string fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// A level in dB against the strongest at each angle.
using Levels = std::function<double(double)>;

// A beam at 0 degrees (-3 dB at +-20), side lobes at +-90 `side` dB down, a back lobe at 180
// `back` dB down, and `deep` dB everywhere else.
Levels yagi(double side, double back, double deep = -70) {
    return [=](double a) {
        const double w = std::remainder(a, 360.0);
        double db = deep;
        if (std::abs(w) <= 60) db = std::max(db, -3 * (w / 20) * (w / 20));
        for (const double lobe : {90.0, -90.0}) db = std::max(db, side - 3 * ((w - lobe) / 10) * ((w - lobe) / 10));
        const double b = std::remainder(a - 180, 360.0);
        return std::max(db, back - 3 * (b / 15) * (b / 15));
    };
}

struct Cut {
    std::string kind = "azimuth";
    double elevation = 0;  // azimuth cuts
    Levels levels;
    double step = 5, scan = 360;
    bool rotator = true;  // without one, the rows leave azimuth and elevation empty
};

// A session whose strongest value (1000) is `full` dBm, each row giving its dBm; `header` lines
// (without their line ends) come before the column line.
std::string session(const std::vector<Cut>& cuts, const std::vector<std::string>& header, double full = -40) {
    std::string text;
    for (const std::string& line : header) text += line + "\r\n";
    text += "cut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n";
    for (std::size_t n = 0; n < cuts.size(); ++n) {
        const Cut& c = cuts[n];
        for (double a = 0; a <= c.scan + 1e-9; a += c.step) {
            std::string az, el;
            if (c.rotator && c.kind == "azimuth") {
                az = fmt("%.2f", std::fmod(a, 360.0));
                el = fmt("%.2f", c.elevation);
            } else if (c.rotator) {
                // Down from the horizon in front to the horizon behind.
                az = a <= 90 ? "0.00" : "180.00";
                el = fmt("%.2f", a <= 90 ? a : a - 180);
            }
            const double db = c.levels(a);
            text += std::to_string(n + 1) + "," + c.kind + ",H," + az + "," + el + "," + fmt("%g", a) + "," + fmt("%.7g", full + db) +
                    "," + fmt("%.6f", 1000 * std::pow(10.0, db / 20)) + "\r\n";
        }
    }
    return text;
}

const std::vector<std::string> basicheader = {"# frequency: 144.300", "# date: 2026-12-16 10:00", "# antenna: Test Yagi",
                                              "# angles: 360", "# norm: 99", "# rotator: rotctld", "# start: 0"};

std::vector<std::string> with(std::vector<std::string> header, const std::string& line) {
    header.push_back(line);
    return header;
}

// A .PLP file of readings (full scale 1000) at evenly spaced angles over 360 degrees.
std::string plotfile(const std::vector<double>& values, const std::string& polarisation = "Horizontal") {
    std::string text = std::to_string(values.size() - 1) + "\r\n";
    for (const double v : values) text += fmt("%.17g", v) + "\r\n";
    text += std::to_string(values.size()) +
            "\r\n0\r\n0\r\n0\r\n0\r\n0\r\nTest antenna\r\n0\r\nV3.2.8\r\nG4XYZ\r\n15/12/26 10:00:00\r\n\"        5\"\r\n\"" +
            polarisation + "\"\r\n\"Not 180 plot\"\r\n";
    return text;
}

std::string line(const std::string& out, const std::string& start) {
    const std::size_t at = out.find(start);
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// Every opening tag of the element, in order.
std::vector<std::string> tags(const std::string& svg, const std::string& opening) {
    std::vector<std::string> out;
    for (std::size_t at = svg.find(opening); at != std::string::npos; at = svg.find(opening, at + 1)) {
        out.push_back(svg.substr(at, svg.find('>', at) - at));
    }
    return out;
}

std::string attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    const std::size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
}

TEST(Noise, FiguresAtTheFloorArePrintedAsBounds) {
    // The session's full scale is -40 dBm: a floor of -80 dBm lies 40 dB below the strongest reading.
    const struct {
        const char* what;
        double side, back;
        std::vector<std::string> header;
        std::vector<std::string> args;
        std::string fronttoback, sidelobe;  // the console's words, and the small diagram's
        std::string small;
        std::string beamwidth = "-3 dB beamwidth 40.0 degrees";
        std::string floor = "Noise floor -80.0 dBm, 40.0 dB below the session's strongest reading";
    } cases[] = {
        {"the back within 3 dB of the floor", -25, -37, with(basicheader, "# noise: -80.0"), {},
         "Front-to-back ratio > 40.0 dB (the back is at the noise floor)", "Strongest side lobe -25.0 dB",
         "front-to-back &gt; 40.0 dB, side lobe -25.0 dB"},
        {"the back 3.1 dB above the floor", -25, -36.9, with(basicheader, "# noise: -80.0"), {}, "Front-to-back ratio 36.9 dB",
         "Strongest side lobe -25.0 dB", "front-to-back 36.9 dB, side lobe -25.0 dB"},
        {"the side lobes within 3 dB of the floor", -38, -30, with(basicheader, "# noise: -80.0"), {},
         "Front-to-back ratio 30.0 dB", "Strongest side lobe < -40.0 dB (the side lobes are at the noise floor)",
         "front-to-back 30.0 dB, side lobe &lt; -40.0 dB"},
        {"--noise before the header's floor", -38, -37, with(basicheader, "# noise: -60.0"), {"--noise", "-80"},
         "Front-to-back ratio > 40.0 dB (the back is at the noise floor)",
         "Strongest side lobe < -40.0 dB (the side lobes are at the noise floor)", "front-to-back &gt; 40.0 dB, side lobe &lt; -40.0 dB"},
        {"no floor", -38, -37, basicheader, {}, "Front-to-back ratio 37.0 dB", "Strongest side lobe -38.0 dB",
         "front-to-back 37.0 dB, side lobe -38.0 dB", "-3 dB beamwidth 40.0 degrees", ""},
        {"the floor within 3 dB of the -3 dB level", -25, -30, with(basicheader, "# noise: -44.0"), {},
         "Front-to-back ratio > 4.0 dB (the back is at the noise floor)",
         "Strongest side lobe < -4.0 dB (the side lobes are at the noise floor)", "front-to-back &gt; 4.0 dB, side lobe &lt; -4.0 dB",
         "-3 dB beamwidth: not measured (the noise floor is within 3 dB of its level)",
         "Noise floor -44.0 dBm, 4.0 dB below the session's strongest reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        scratch.write("s-session.csv", session({{.levels = yagi(c.side, c.back)}}, c.header));
        std::vector<std::string> args = c.args;
        args.push_back("s-session.csv");
        const RunResult r = runplpview(scratch, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(line(r.out, "Cut 1 "), "Cut 1 (azimuth, elevation 0, H): Strongest reading at 0.0 degrees; " + c.beamwidth + "; " +
                                             c.fronttoback + "; " + c.sidelobe);
        EXPECT_EQ(line(r.out, "Noise floor"), c.floor);
        const std::string svg = scratch.read("s-session.svg");
        EXPECT_NE(svg.find(">" + c.small + "</text>"), std::string::npos) << c.small;
    }
}

TEST(Noise, TheBandInEveryPicture) {
    Scratch scratch;
    // 73 readings, 250 at the strongest; NORM -20 dBm, the floor at -65 dBm: 1000 * 10^(-45/20) =
    // 5.62, 32.96 dB below the strongest.
    std::vector<double> values, half;
    for (int i = 0; i <= 72; ++i) {
        values.push_back(250 * std::pow(10.0, std::max(yagi(-20, -24)(i * 5.0), -30.0) / 20));
        half.push_back(values.back() / 2);
    }
    scratch.write("a.PLP", plotfile(values));
    scratch.write("b.PLP", plotfile(half));
    const double floor = 20 * std::log10(1000 * std::pow(10.0, -45.0 / 20) / 250);
    ASSERT_NEAR(floor, -32.96, 0.01);

    // One file: a disc of the floor's radius (280 pixels for the 40 dB from the centre to 0 dB) under
    // the rings and the trace.
    const RunResult one = runplpview(scratch, {"--noise", "-65", "--norm", "-20", "a.PLP"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(line(one.out, "Noise floor"), "Noise floor -65.0 dBm, 33.0 dB below the strongest reading");
    const std::string svg = scratch.read("a.svg");
    const std::vector<std::string> band = tags(svg, "<circle class=\"noise-floor\"");
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(attribute(band[0], "cx"), "360.0");
    EXPECT_EQ(attribute(band[0], "cy"), "400.0");
    EXPECT_EQ(attribute(band[0], "r"), fmt("%.2f", 280 * (floor + 40) / 40));
    EXPECT_LT(svg.find("class=\"noise-floor\""), svg.find("<g id=\"rings\""));
    EXPECT_NE(svg.find(">noise floor -65.0 dBm</text>"), std::string::npos);
    // The band and its legend are all a floor adds where it limits no figure.
    const RunResult plain = runplpview(scratch, {"-o", "plain.svg", "a.PLP"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::string stripped = svg;
    stripped.erase(stripped.find("<circle class=\"noise-floor\""), stripped.find("/>\n", stripped.find("class=\"noise-floor\"")) + 3 -
                                                                        stripped.find("<circle class=\"noise-floor\""));
    stripped.erase(stripped.find("<g id=\"noise-legend\">"),
                   stripped.find("</g>\n", stripped.find("<g id=\"noise-legend\">")) + 5 - stripped.find("<g id=\"noise-legend\">"));
    EXPECT_EQ(stripped, scratch.read("plain.svg"));

    // Two files on one scale: one band, at the floor against the stronger file.
    const RunResult two = runplpview(scratch, {"--common", "--noise", "-65", "--norm", "-20", "a.PLP", "b.PLP"});
    ASSERT_EQ(two.status, 0) << two.err;
    const std::vector<std::string> common = tags(scratch.read("a-compare.svg"), "<circle class=\"noise-floor\"");
    ASSERT_EQ(common.size(), 1u);
    EXPECT_EQ(attribute(common[0], "r"), fmt("%.2f", 280 * (floor + 40) / 40));
    // Each against its own strongest: a band at each file's level, edged in its colour.
    const RunResult own = runplpview(scratch, {"--noise", "-65", "--norm", "-20", "-o", "own.svg", "a.PLP", "b.PLP"});
    ASSERT_EQ(own.status, 0) << own.err;
    const std::vector<std::string> each = tags(scratch.read("own.svg"), "<circle class=\"noise-floor\"");
    ASSERT_EQ(each.size(), 2u);
    EXPECT_EQ(attribute(each[0], "r"), fmt("%.2f", 280 * (floor + 6.0206 + 40) / 40));
    EXPECT_EQ(attribute(each[1], "r"), fmt("%.2f", 280 * (floor + 40) / 40));

    // A file written with NORM 99 (its strongest exactly 1000.0) is not on the others' scale: no floor.
    scratch.write("own.PLP", readfile(EXPECTED_DIR "/yagi5.PLP"));
    const RunResult mixed = runplpview(scratch, {"--noise", "-65", "--norm", "-20", "-o", "mixed.svg", "a.PLP", "own.PLP"});
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    EXPECT_NE(mixed.out.find("own.PLP is drawn without the noise floor: a strongest reading of exactly 1000.0 marks a file written "
                             "with NORM 99, whose level in dBm is not known\n"),
              std::string::npos) << mixed.out;
    EXPECT_EQ(line(mixed.out, "own.PLP: "), "own.PLP: Strongest reading at 0.0 degrees; -3 dB beamwidth 44.0 degrees; Front-to-back ratio 31.1 dB; "
                                            "No side lobe");
    EXPECT_EQ(tags(scratch.read("mixed.svg"), "<circle class=\"noise-floor\"").size(), 1u);

    // A session: the overview (210 pixels) and each cut's diagram (100).
    scratch.write("s-session.csv",
                  session({{.levels = yagi(-25, -30)}, {.elevation = 30, .levels = yagi(-22, -28)}}, with(basicheader, "# noise: -70")));
    const RunResult s = runplpview(scratch, {"s-session.csv"});
    ASSERT_EQ(s.status, 0) << s.err;
    const std::vector<std::string> discs = tags(scratch.read("s-session.svg"), "<circle class=\"noise-floor\"");
    ASSERT_EQ(discs.size(), 3u);
    EXPECT_EQ(attribute(discs[0], "r"), fmt("%.2f", 210 * (-30.0 + 40) / 40));
    EXPECT_EQ(attribute(discs[1], "r"), fmt("%.2f", 100 * (-30.0 + 40) / 40));
    EXPECT_EQ(attribute(discs[2], "r"), fmt("%.2f", 100 * (-30.0 + 40) / 40));
}

TEST(Noise, WithoutAFloorThePicturesAreAsBefore) {
    // Written by plpview before it knew of noise floors.
    Scratch scratch;
    scratch.write("yagi5.PLP", readfile(EXPECTED_DIR "/yagi5.PLP"));
    ASSERT_EQ(runplpview(scratch, {"yagi5.PLP"}).status, 0);
    EXPECT_EQ(scratch.read("yagi5.svg"), readfile(EXPECTED_DIR "/yagi5.svg"));
    ASSERT_EQ(runplpview(scratch, {"--common", "yagi5.PLP", "yagi5.PLP"}).status, 0);
    EXPECT_EQ(scratch.read("yagi5-compare.svg"), readfile(EXPECTED_DIR "/yagi5-compare.svg"));
    scratch.write("s-session.csv", session({{.levels = yagi(-25, -30)}, {.elevation = 30, .levels = yagi(-22, -28)},
                                            {.kind = "vertical", .levels = yagi(-20, -26), .scan = 180}},
                                           {"# frequency: 144.300", "# antenna: Test Yagi", "# angles: azimuth 360, vertical 180",
                                            "# norm: 99", "# start: 0"}));
    ASSERT_EQ(runplpview(scratch, {"s-session.csv"}).status, 0);
    EXPECT_EQ(scratch.read("s-session.svg"), readfile(EXPECTED_DIR "/noise-free-session.svg"));
}

TEST(Noise, OptionsAndFloorsThatAreWrong) {
    Scratch scratch;
    scratch.write("a.PLP", readfile(EXPECTED_DIR "/yagi5.PLP"));
    scratch.write("s.csv", session({{.levels = yagi(-25, -30)}}, with(basicheader, "# noise: loud")));
    scratch.write("n.PLP", plotfile({500, 50, 5, 50, 500}));  // NORM -20: its strongest is -26.02 dBm
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--noise", "-90dBm", "a.PLP"}, 2, "plpview: the noise floor \"-90dBm\" is not a level in dBm (--noise DBM)\n"},
        {{"--noise", "-90", "--norm", "x", "a.PLP"}, 2, "plpview: the NORM \"x\" is not a level in dBm (--norm N)\n"},
        {{"--noise", "-90", "a.PLP"}, 2, "plpview: --noise with .PLP files needs --norm N, the fixed NORM in dBm they were measured with\n"},
        {{"--noise", "-90", "--norm", "99", "a.PLP"}, 2,
         "plpview: --norm 99 scales each file to its own strongest reading, whose level in dBm is not known: --noise needs the fixed "
         "NORM the files were measured with\n"},
        {{"--norm", "-20", "a.PLP"}, 2, "plpview: --norm N places the noise floor on the .PLP files' scale: give --noise DBM with it\n"},
        {{"--noise", "-90", "--norm", "-20", "s.csv"}, 2,
         "plpview: --norm gives the NORM of .PLP files; s.csv is a session, whose rows give their levels in dBm\n"},
        {{"s.csv"}, 1, "plpview: s.csv: the header's noise floor \"loud\" is not a level in dBm\n"},
        {{"--msi", "s.msi", "s.csv"}, 1, "plpview: s.csv: the header's noise floor \"loud\" is not a level in dBm\n"},
        // A floor at or above the strongest reading (a typing slip for -93.0, say) leaves nothing measured.
        {{"--noise", "-39.9", "s.csv"}, 1,
         "plpview: the noise floor -39.9 dBm is not below the strongest reading of s.csv (-40.0 dBm): nothing was measured above it\n"},
        {{"--noise", "-26", "--norm", "-20", "n.PLP"}, 1,
         "plpview: the noise floor -26.0 dBm is not below the strongest reading of n.PLP (-26.0 dBm): nothing was measured above it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const RunResult r = runplpview(scratch, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.says);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(scratch.files(), (std::vector<std::string>{"a.PLP", "n.PLP", "s.csv"}));
    }
    // A file scaled to its own strongest reading (NORM 99) has no level in dBm: it is drawn and
    // figured without the floor, and says so, alone or beside others.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--noise", "-90", "--norm", "-20", "a.PLP"},
                                                 std::vector<std::string>{"--noise", "-90", "--norm", "-20", "-o", "c.svg", "a.PLP", "a.PLP"}}) {
        const RunResult r = runplpview(scratch, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("a.PLP is drawn without the noise floor: a strongest reading of exactly 1000.0 marks a file written "
                             "with NORM 99"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("Noise floor"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("noise floor)"), std::string::npos) << r.out;
        const std::string svg = scratch.read(args.size() == 5 ? "a.svg" : "c.svg");
        EXPECT_EQ(svg.find("noise-floor"), std::string::npos);
        EXPECT_EQ(svg.find("noise-legend"), std::string::npos);
    }
}

TEST(Noise, PlanetLossesStopAtTheFloor) {
    // An azimuth cut at elevation 0 every degree, its back 45 dB down; a vertical cut over 180
    // degrees, the rest of the vertical plane filled in. The floor: -70 dBm, 30 dB below the peak.
    Scratch scratch;
    const Levels h = yagi(-25, -45, -50), v = yagi(-20, -40, -50);
    const std::vector<Cut> cuts = {{.levels = h, .step = 1}, {.kind = "vertical", .levels = v, .step = 1, .scan = 180}};
    const std::vector<std::string> header = {"# frequency: 144.300", "# antenna: Test Yagi", "# angles: azimuth 360, vertical 180",
                                             "# norm: 99", "# start: 0"};
    scratch.write("s.csv", session(cuts, with(header, "# noise: -70")));
    const RunResult r = runplpview(scratch, {"--msi", "s.msi", "--gain", "10", "s.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("The noise floor -70.0 dBm, 30.00 dB below the peak: no loss is written deeper than 30.00 dB\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FRONT_TO_BACK 30.0 is a lower bound: the back is at the noise floor\n"), std::string::npos) << r.out;
    const Planet p = readplanet(scratch.read("s.msi"));
    EXPECT_NE(p.keys.at("COMMENT").find("; noise floor -70.0 dBm, 30.00 dB below the peak, no loss written deeper"), std::string::npos)
        << p.keys.at("COMMENT");
    EXPECT_NE(p.keys.at("COMMENT").find("; FRONT_TO_BACK a lower bound, the back at the noise floor"), std::string::npos);
    EXPECT_EQ(p.keys.at("FRONT_TO_BACK"), "30.0");
    // The horizontal loss at bearing d is the cut's level at angle 360 - d, down to the floor.
    for (int d = 0; d < 360; ++d) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(p.horizontal[static_cast<std::size_t>(d)], std::min(30.0, -h((360 - d) % 360)), 0.0051);
        EXPECT_LE(p.vertical[static_cast<std::size_t>(d)], 30.0);
    }
    // The filled vertical angles reach the floor next to the cut's deep end.
    EXPECT_EQ(p.vertical[181], 30.0);
    // The same cuts as plot files measured with NORM -20: 500 at the strongest is -26.02 dBm, a floor
    // of -56.02 dBm 30 dB below it.
    std::vector<double> hv, vv;
    for (int a = 0; a <= 360; ++a) {
        hv.push_back(500 * std::pow(10.0, h(a) / 20));
        vv.push_back(500 * std::pow(10.0, v(a) / 20));
    }
    scratch.write("h.PLP", plotfile(hv));
    scratch.write("v.PLP", plotfile(vv, "Vertical"));
    const RunResult plots = runplpview(scratch, {"--msi", "p.msi", "--gain", "10", "--frequency", "144", "--noise", "-56.02", "--norm", "-20",
                                                 "h.PLP", "v.PLP"});
    ASSERT_EQ(plots.status, 0) << plots.err;
    const Planet fromplots = readplanet(scratch.read("p.msi"));
    EXPECT_NE(fromplots.keys.at("COMMENT").find("; noise floor -56.0 dBm, 30.00 dB below the peak, no loss written deeper"),
              std::string::npos) << fromplots.keys.at("COMMENT");
    for (int d = 0; d < 360; ++d) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(fromplots.horizontal[static_cast<std::size_t>(d)], std::min(30.0, -h((360 - d) % 360)), 0.0051);
        EXPECT_NEAR(fromplots.vertical[static_cast<std::size_t>(d)], std::min(30.0, -v(d)), 0.0051);
    }
    // Without the floor the same session goes deeper.
    scratch.write("s.csv", session(cuts, header));
    ASSERT_EQ(runplpview(scratch, {"--msi", "s.msi", "--gain", "10", "s.csv"}).status, 0);
    const Planet deep = readplanet(scratch.read("s.msi"));
    EXPECT_NEAR(deep.horizontal[180], 45.0, 0.0051);
    EXPECT_EQ(deep.keys.at("COMMENT").find("noise"), std::string::npos);
}

TEST(Noise, TheModelIsComparedOnlyWellAboveTheFloor) {
    Scratch scratch;
    const std::string model = runnec(scratch, "dipole", dipoledeck);
    // The model's HORIZ gain at phi 0 to 360, from nec2c's table.
    std::vector<double> gain;
    std::istringstream table(scratch.read(model).substr(scratch.read(model).find("RADIATION PATTERNS")));
    for (std::string row; std::getline(table, row);) {
        std::istringstream cells(row);
        double theta, phi, vert, horiz;
        if (cells >> theta >> phi >> vert >> horiz && theta == 90) gain.push_back(horiz);
    }
    ASSERT_EQ(gain.size(), 361u);
    const double top = *std::max_element(gain.begin(), gain.end());
    // The measurement: the model with a ripple, 250 at its strongest, standing on a floor 16 dB down
    // (NORM -20 dBm: 250 is -32.04 dBm, the floor -48.04 dBm).
    std::vector<double> values;
    for (int i = 0; i <= 360; ++i) {
        const double db = std::max(gain[static_cast<std::size_t>(i)] - top + 0.4 * std::sin(3 * i * pi / 180), -16.0);
        values.push_back(250 * std::pow(10.0, db / 20));
    }
    scratch.write("d.PLP", plotfile(values));
    const double floordbm = -20 + 20 * std::log10(250 / 1000.0) - 16;
    const std::string noise = fmt("%.2f", floordbm);
    const double floorvalue = 1000 * std::pow(10.0, (std::stod(noise) + 20) / 20);
    // The difference where the model is within 20 dB of its peak and the measurement 6 dB or more
    // above the floor.
    const double vmax = *std::max_element(values.begin(), values.end());
    double sum = 0, largest = 0;
    int compared = 0, left = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (gain[i] - top < -20) continue;
        if (values[i] < floorvalue * std::pow(10.0, 6.0 / 20)) {
            ++left;
            continue;
        }
        const double d = 20 * std::log10(values[i] / vmax) - (gain[i] - top);
        sum += d * d;
        largest = std::max(largest, std::abs(d));
        ++compared;
    }
    ASSERT_GT(left, 10);
    ASSERT_GT(compared, 100);
    // plpview reads the model's gain from its fields, nec2c's table prints it to 0.01 dB.
    const std::string counted = " dB largest (" + std::to_string(compared) + " of " + std::to_string(compared + left) +
                                " angles within 20 dB of its peak; the rest within 6 dB of the noise floor)";
    auto check = [&](const std::string& text) {
        ASSERT_NE(text.find(" dB RMS, "), std::string::npos) << text;
        EXPECT_NEAR(std::atof(text.c_str()), std::sqrt(sum / compared), 0.011) << text;
        EXPECT_NEAR(std::atof(text.c_str() + text.find(" dB RMS, ") + 9), largest, 0.011) << text;
        EXPECT_EQ(text.substr(text.find(" dB largest")), counted);
    };
    const RunResult r = runplpview(scratch, {"--model", model, "--noise", noise, "--norm", "-20", "d.PLP"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string plot = line(r.out, "Difference from the model: ");
    check(plot.substr(plot.find(": ") + 2));
    // The same cut in a session measured without a rotator: read by its angle, the same difference.
    std::string text = "# frequency: 433.920\r\n# angles: 360\r\n# norm: -20\r\n# rotator: \r\n# start: \r\n# noise: " + noise +
                       "\r\ncut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += "1,azimuth,H,,," + std::to_string(i) + "," + fmt("%.7g", -20 + 20 * std::log10(values[i] / 1000)) + "," +
                fmt("%.17g", values[i]) + "\r\n";
    }
    scratch.write("d-session.csv", text);
    const RunResult s = runplpview(scratch, {"--model", model, "d-session.csv"});
    ASSERT_EQ(s.status, 0) << s.err;
    const std::string cut = line(s.out, "Cut 1 model (HORIZ): ");
    ASSERT_NE(cut.find("; difference "), std::string::npos) << s.out;
    check(cut.substr(cut.find("; difference ") + 13));
    EXPECT_EQ(cut.substr(cut.find("; difference ")), "; difference " + plot.substr(plot.find(": ") + 2));
}

TEST(Noise, ASessionOfOneCutWithoutARotator) {
    Scratch scratch;
    scratch.write("s-session.csv",
                  session({{.levels = yagi(-25, -37), .rotator = false}},
                          {"# frequency: 144.300", "# antenna: Test Yagi", "# angles: 360", "# norm: 99", "# rotator: ", "# start: ",
                           "# noise: -80.0"}));
    const RunResult r = runplpview(scratch, {"s-session.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(line(r.out, "Cut 1 "), "Cut 1 (azimuth, H): Strongest reading at 0.0 degrees; -3 dB beamwidth 40.0 degrees; "
                                     "Front-to-back ratio > 40.0 dB (the back is at the noise floor); Strongest side lobe -25.0 dB");
    const std::string svg = scratch.read("s-session.svg");
    EXPECT_NE(svg.find(">1 cut at 144.300 MHz; levels in dB against the session's strongest value</text>"), std::string::npos);
    EXPECT_NE(svg.find(">(0\xc2\xb0 at the first reading, clockwise seen from above)</text>"), std::string::npos);
    EXPECT_EQ(tags(svg, "<path d=\"M").size(), 2u);  // the overview and the cut's own diagram
    // A row with its azimuth but not its elevation is no row of a session.
    std::string text = scratch.read("s-session.csv");
    const std::size_t row = text.find("1,azimuth,H,,,10,");
    text.replace(row, std::string("1,azimuth,H,,,10,").size(), "1,azimuth,H,10.00,,10,");
    scratch.write("s-session.csv", text);
    const RunResult bad = runplpview(scratch, {"s-session.csv"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "plpview: s-session.csv, line 11: not a row of a session file\n");
}

}  // namespace
}  // namespace antscan::e2e
