// A plan of cuts in one run: the real antscan against the analyser simulator, whose antenna is a
// beam in three dimensions sampled where the rotator (Hamlib's rotctld, or the stand-in) points it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

// Every reading of a plot file (NORM -70, so its level reads back) lies within what the beam
// shows one step either side of its place along the cut: one step of the plot, or the angle
// between two readings as they were taken (`spacing`) when the antenna turned faster than that,
// as for a single cut.
template <typename Direction>
void expectalong(const std::vector<std::string>& file, double scanangle, double spacing, Direction direction) {
    ASSERT_GT(file.size(), 16u);
    const std::size_t n = file.size() - 15;
    const double step = std::max(spacing, scanangle / static_cast<double>(n - 1));
    int misplaced = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double theta = scanangle * static_cast<double>(j) / static_cast<double>(n - 1);
        const double level = -70 + 20 * std::log10(std::strtod(file[j + 1].c_str(), nullptr) / 1000);
        double lo = 1e9, hi = -1e9;
        for (int k = -20; k <= 20; ++k) {
            const double e = direction(theta + step * k / 20.0);
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
        if (level < lo - 0.3 || level > hi + 0.3) {
            if (++misplaced <= 5) {
                ADD_FAILURE() << "reading " << j + 1 << " at " << theta << " degrees: " << level << " dB, the beam shows "
                              << lo << " to " << hi << " dB there";
            }
        }
    }
    EXPECT_EQ(misplaced, 0);
}

std::string plansettings(const std::vector<std::string>& tsa, const std::string& rotator) {
    std::vector<std::string> change = {"POINTS = 290", "NORM = -70"};
    change.insert(change.end(), tsa.begin(), tsa.end());
    return settingswith(change) + "[ROTATOR]\nROTCTLD = 127.0.0.1:@ROTPORT@\n" + rotator;
}

// The session file's rows, split at the commas, after its header and column lines.
std::vector<std::vector<std::string>> sessionrows(const std::string& text, std::vector<std::string>& header) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines(text)) {
        if (line.rfind("# ", 0) == 0 || line.rfind("cut,", 0) == 0) {
            header.push_back(line);
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

// Hamlib's dummy rotator with an elevation range of -90 to 90: two azimuth cuts, at 0 and 30, and
// the vertical cut.
TEST(Session, TwoElevationsAndTheVerticalCutWithRotctld) {
    Scratch scratch;
    const RunResult r = runscan(
        scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                  .settings = plansettings({"ANGLES = 180", "TROT = 33"}, "START = 0\nELEVATIONS = 0, 30\nVERTICAL = True\n"),
                  .input = "145\nyagi\n\nMy Yagi\n5\nh\n",
                  .rotator = {"rotctld", "-C", "min_el=-90"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"Skellarith.config", "yagi-el0.PLP", "yagi-el30.PLP",
                                                         "yagi-session.csv", "yagi-vertical.PLP"}));
    // The dummy turns at 6 degrees a second, over the 33 s of each sweep's 290 readings.
    const double spacing = 6.0 * 33 / 289;
    expectalong(lines(scratch.read("yagi-el0.PLP")), 180, spacing, [](double a) { return simulatedbeam(a, 0); });
    expectalong(lines(scratch.read("yagi-el30.PLP")), 180, spacing, [](double a) { return simulatedbeam(a, 30); });
    expectalong(lines(scratch.read("yagi-vertical.PLP")), 180, spacing,
                [](double t) { return simulatedbeam(0, -90 + t); });
    const std::vector<std::string> vertical = lines(scratch.read("yagi-vertical.PLP"));
    EXPECT_EQ(vertical[293], "180");
    EXPECT_EQ(vertical[304], "\"180 plot\"");
    // The session file: its header, and every value of every plot file where the rotator stood.
    std::vector<std::string> header;
    const auto rows = sessionrows(scratch.read("yagi-session.csv"), header);
    ASSERT_EQ(header.size(), 11u);
    EXPECT_EQ(header[0], "# frequency: 145");
    EXPECT_EQ(header[3], "# antenna: My Yagi");
    EXPECT_EQ(header[9], "# rotator: Dummy rotator");
    EXPECT_EQ(header[10], "cut,kind,polarisation,azimuth,elevation,angle,dbm,value");
    ASSERT_EQ(rows.size(), 3u * 290);
    const char* files[] = {"yagi-el0.PLP", "yagi-el30.PLP", "yagi-vertical.PLP"};
    for (std::size_t c = 0; c < 3; ++c) {
        const std::vector<std::string> plot = lines(scratch.read(files[c]));
        for (std::size_t j = 0; j < 290; ++j) {
            const std::vector<std::string>& row = rows[c * 290 + j];
            ASSERT_EQ(row.size(), 8u);
            EXPECT_EQ(row[0], std::to_string(c + 1));
            EXPECT_EQ(row[1], c < 2 ? "azimuth" : "vertical");
            EXPECT_EQ(row[7], plot[j + 1]);
            const double angle = std::atof(row[5].c_str());
            EXPECT_NEAR(angle, 180.0 * static_cast<double>(j) / 289, 1e-9);
            if (c < 2) {
                // The measured elevation stays within a degree of the plan.
                EXPECT_NEAR(std::atof(row[4].c_str()), c == 0 ? 0 : 30, 1.0) << row[4];
                EXPECT_NEAR(std::atof(row[3].c_str()), angle, 0.01);
            } else {
                EXPECT_NEAR(std::atof(row[4].c_str()), -90 + angle, 0.01);
            }
        }
    }
    // The Planet file from the session: the azimuth cut at elevation 0 and the vertical cut, whose
    // elevation e is the vertical angle e (below the horizon); the half behind, not measured, holds
    // no second main beam.
    const RunResult msi = runplpview(scratch, {"--msi", "yagi.msi", "yagi-session.csv"});
    ASSERT_EQ(msi.status, 0) << msi.err;
    EXPECT_NE(msi.out.find("Vertical angles 91 to 269 were not measured"), std::string::npos) << msi.out;
    EXPECT_NE(msi.out.find("No gain is known"), std::string::npos) << msi.out;
    std::vector<double> planetv;
    bool inplanetv = false;
    std::string frequency;
    for (const std::string& line : lines(scratch.read("yagi.msi"))) {
        if (line.rfind("FREQUENCY ", 0) == 0) frequency = line.substr(10);
        if (line == "VERTICAL 360") {
            inplanetv = true;
        } else if (inplanetv) {
            planetv.push_back(std::atof(line.c_str() + line.find(' ') + 1));
        }
    }
    EXPECT_EQ(frequency, "145.000");
    ASSERT_EQ(planetv.size(), 360u);
    for (const std::size_t behind : {120u, 180u, 200u}) EXPECT_GT(planetv[behind], planetv[0] + 3) << "a beam behind";
    double top = 0;
    for (const auto& row : rows) top = std::max(top, 20 * std::log10(std::atof(row[7].c_str())));
    const double v30 = 20 * std::log10(std::atof(rows[2 * 290 + 193][7].c_str()));  // elevation 30: angle 120
    EXPECT_NEAR(std::atof(rows[2 * 290 + 193][4].c_str()), 30, 0.7);
    EXPECT_NEAR(planetv[30], top - v30, 0.5);
    // The second cut turned back the other way: no idle turn of 180 degrees (30 s) between the
    // cuts. Three scans, the moves in elevation (30 and 120 degrees at 6 a second) and the set-up
    // and closing waits take about 131 s.
    EXPECT_LT(r.seconds, 131 + 20) << "an idle turn between the cuts";
}

// The strongest value of a plot file.
double strongest(const std::vector<std::string>& file) {
    double top = 0;
    for (std::size_t j = 1; j + 14 < file.size(); ++j) top = std::max(top, std::strtod(file[j].c_str(), nullptr));
    return top;
}


// Both polarisations: the operator is asked to turn the antenna between them, and the run waits.
// The second cut turns back the other way. With NORM 99 both are on one scale: the co-polar cut
// holds 1000.0, the cross-polar one far less.
TEST(Session, BothPolarisationsOnOneScale) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--turned-after", "1"},
                                          .settings = plansettings({"TROT = 5", "NORM = 99"}, "POLARISATIONS = H, V\n"),
                                          .input = "145\nyagi\n\nMy Yagi\n5\n\n",
                                          .rotator = {"--speed", "90"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Ready: press <ENTER> to start the 2 cuts of the plan Running cut 1 of 2: elevation 0, H\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Name of antenna? How many elements? Saved cut 1 of 2 (elevation 0, H) to file yagi-H.PLP\n"
                         "Turn the antenna on its mount (or switch the feed) to vertical polarisation and press <ENTER> "
                         "to go on Running cut 2 of 2: elevation 0, V\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"Skellarith.config", "yagi-H.PLP", "yagi-V.PLP", "yagi-session.csv"}));
    const std::vector<std::string> h = lines(scratch.read("yagi-H.PLP")), v = lines(scratch.read("yagi-V.PLP"));
    EXPECT_EQ(strongest(h), 1000.0);
    EXPECT_LT(strongest(v), 100.0);
    EXPECT_EQ(h[303], "\"Horizontal\"");
    EXPECT_EQ(v[303], "\"Vertical\"");
    EXPECT_EQ(h[297], "My Yagi");
    // The first cut turned clockwise, the second back: its legs' targets fall.
    std::vector<double> targets;
    for (const Received& c : r.rotatorcommands) {
        if (c.bytes.rfind("P ", 0) == 0) targets.push_back(std::atof(c.bytes.c_str() + 2));
    }
    ASSERT_GE(targets.size(), 8u);
    EXPECT_EQ(std::vector<double>(targets.begin(), targets.begin() + 4), (std::vector<double>{90, 180, 270, 360}));
    EXPECT_EQ(std::vector<double>(targets.end() - 4, targets.end()), (std::vector<double>{270, 180, 90, 0}));
    EXPECT_TRUE(leftstopped(r));
}

// Whole turns, the second back the other way: each reading at the angle the antenna had.
TEST(Session, WholeTurnsBothWays) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                          .settings = plansettings({"TROT = 5"}, "START = 40\nELEVATIONS = 0, 10\n"),
                                          .input = "145\nyagi\n\nMy Yagi\n5\nh\n",
                                          .rotator = {"--speed", "90"},
                                          .rotatorstart = 40});
    ASSERT_EQ(r.status, 0) << r.err;
    // The stand-in turns at 90 degrees a second, over the 5 s of each sweep's 290 readings.
    const double spacing = 90.0 * 5 / 289;
    expectalong(lines(scratch.read("yagi-el0.PLP")), 360, spacing, [](double a) { return simulatedbeam(a, 0); });
    expectalong(lines(scratch.read("yagi-el10.PLP")), 360, spacing, [](double a) { return simulatedbeam(a, 10); });
    // The session at a glance: every cut on one diagram, their figures, the heat map.
    const RunResult v = runplpview(scratch, {"yagi-session.csv"});
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.out.find("Cut 1 (azimuth, elevation 0): Strongest reading at 0.0 degrees"), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("Cut 2 (azimuth, elevation 10): "), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("No directivity: the whole turns' elevations span 10.0 degrees"), std::string::npos) << v.out;
    const std::string svg = scratch.read("yagi-session.svg");
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n') > 10, true);
    EXPECT_NE(svg.find("<g id=\"heatmap\">"), std::string::npos);
    EXPECT_NE(svg.find("Cut 2: azimuth, elevation 10"), std::string::npos);
}

// A later cut that is stronger puts the earlier cuts' files on its scale, and says so once.
TEST(Session, AStrongerLaterCutRescalesTheEarlierOnes) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--turned-before", "1"},
                                          .settings = plansettings({"TROT = 5", "NORM = 99"}, "POLARISATIONS = H, V\n"),
                                          .input = "145\nyagi\n\nMy Yagi\n5\n\n",
                                          .rotator = {"--speed", "90"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Cut 2 of 2 is the strongest yet: the earlier cuts' files are rewritten on the session's scale\n"),
              std::string::npos)
        << r.out;
    EXPECT_LT(strongest(lines(scratch.read("yagi-H.PLP"))), 100.0);
    EXPECT_EQ(strongest(lines(scratch.read("yagi-V.PLP"))), 1000.0);
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"Skellarith.config", "yagi-H.PLP", "yagi-V.PLP", "yagi-session.csv"}));
}

// Whatever ends the run during the second cut keeps the first in its file and the session file,
// stops the rotator, and says which cuts were kept.
struct Interruption {
    const char* name;
    std::vector<std::string> rotator;
    std::string input;
    std::string interruptat;
    std::string errhas;
};

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

class SessionEnds : public ::testing::TestWithParam<Interruption> {};

TEST_P(SessionEnds, DuringTheSecondCutTheFirstIsKept) {
    const Interruption& c = GetParam();
    Scratch scratch;
    std::vector<std::string> rotator = {"--speed", "90", "--min-el", "-90"};
    rotator.insert(rotator.end(), c.rotator.begin(), c.rotator.end());
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                          .settings = plansettings({"TROT = 5"}, "ELEVATIONS = 0, 30\n"),
                                          .input = c.input,
                                          .interruptat = c.interruptat,
                                          .interruptdelay = 1.0,
                                          .rotator = rotator});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.errhas), std::string::npos) << r.err;
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"Skellarith.config", "yagi-el0.PLP", "yagi-session.csv"}));
    EXPECT_EQ(lines(scratch.read("yagi-el0.PLP")).size(), 305u);
    std::vector<std::string> header;
    EXPECT_EQ(sessionrows(scratch.read("yagi-session.csv"), header).size(), 290u);
    if (c.rotator.empty()) {
        EXPECT_TRUE(leftstopped(r));
    }
}

const Interruption sessionends[] = {
    {"InterruptKey", {}, "145\nyagi\n\nMy Yagi\n5\nh\n", "Running cut 2 of 2: elevation 30\n",
     "antscan: interrupted; cut 1 (elevation 0) is kept in yagi-el0.PLP and yagi-session.csv\n"},
    // Cut 1: the approach and four legs; cut 2: the approach, then the connection drops.
    {"RotatorLost", {"--drop-after", "6", "--drop-delay", "1"}, "145\nyagi\n\nMy Yagi\n5\nh\n", "",
     "lost the connection to rotctld"},
    {"InputEndsAtTheQuestions", {}, "145\nyagi\n\nMy Yagi\n", "",
     "console input ended at the prompt \"How many elements? \"; cut 1 (elevation 0) is kept in yagi-el0.PLP and "
     "yagi-session.csv"},
};

INSTANTIATE_TEST_SUITE_P(Session, SessionEnds, ::testing::ValuesIn(sessionends),
                         [](const auto& param) { return std::string(param.param.name); });

// A plan that cannot be measured on this rotator is refused before anything moves.
TEST(Session, APlanTheRotatorCannotMeasureIsRefusedBeforeAnyMove) {
    const struct {
        const char* name;
        std::vector<std::string> rotator;
        std::string plan;
        std::string err;
    } cases[] = {
        {"elevation outside the range", {"--max-el", "60"}, "ELEVATIONS = 0, 70\n",
         "antscan: the elevation 70 of key ELEVATIONS in section [ROTATOR] is outside the rotator's elevation range of "
         "0 to 60 degrees\n"},
        {"azimuth only", {"--az-only"}, "ELEVATIONS = 0, 30\n",
         "antscan: the rotator turns in azimuth only, so key ELEVATIONS in section [ROTATOR] cannot be used (its "
         "elevation range is 0 to 0 degrees)\n"},
        {"vertical on 0 to 90", {"--speed", "6"}, "VERTICAL = True\n",
         "antscan: key VERTICAL in section [ROTATOR] needs an elevation range of 180 degrees, and the rotator's is 0 "
         "to 90 degrees\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const RunResult r = runscan(scratch, {.simargs = {"--model", "basic"},
                                              .settings = plansettings({"TROT = 5"}, c.plan),
                                              .input = "145\nyagi\n\n",
                                              .rotator = c.rotator});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        for (const Received& command : r.rotatorcommands) EXPECT_NE(command.bytes.rfind("P ", 0), 0u) << command.bytes;
        EXPECT_EQ(wiretext(r.wire), "");
    }
}

}  // namespace
}  // namespace antscan::e2e
