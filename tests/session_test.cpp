// A plan of cuts in one run: the real antscan against the analyser simulator, whose antenna is a
// beam in three dimensions sampled where the rotator (Hamlib's rotctld, or the stand-in) points it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

// Every reading of a plot file (NORM -70, so its level reads back) lies within what the beam
// shows one step either side of its place along the cut: one step of the plot, or the angle
// between two readings as they were taken (`spacing`) when the antenna turned faster than that,
// as for a single cut.
// Angles within `skip` degrees of one in `joints` are passed over: where a rotator stopped short of
// an end stop, the plot joins its sweeps across the gap.
template <typename Direction>
void expectalong(const std::vector<std::string>& file, double scanangle, double spacing, Direction direction,
                 const std::vector<double>& joints = {}, double skip = 0) {
    ASSERT_GT(file.size(), 16u);
    const std::size_t n = file.size() - 15;
    const double step = std::max(spacing, scanangle / static_cast<double>(n - 1));
    int misplaced = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double theta = scanangle * static_cast<double>(j) / static_cast<double>(n - 1);
        bool joint = false;
        for (const double at : joints) joint = joint || std::abs(std::remainder(theta - at, 360.0)) <= skip;
        if (joint) continue;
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

// The whole vertical plane on a rotator whose elevation turns from `lowest` to `lowest + 180`: plot
// angle t, measured from the boresight downwards, is elevation t at START and 180 + t at START + 180.
double verticalbeam(double t, double lowest) {
    t = std::fmod(t + 360, 360.0);
    const double e = t - 360 * std::floor((t - lowest) / 360);  // t in the sweep at START, if it is there
    return e <= lowest + 180 ? simulatedbeam(0, e) : simulatedbeam(180, t - 180);
}

// Hamlib's dummy rotator with an elevation range of -90 to 90: two azimuth cuts, at 0 and 30, and
// the vertical plane.
TEST(Session, TwoElevationsAndTheVerticalPlaneWithRotctld) {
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
    // The vertical plane: both sweeps' readings, from the boresight downwards round the circle.
    const std::vector<std::string> vertical = lines(scratch.read("yagi-vertical.PLP"));
    ASSERT_EQ(vertical.size(), 2u * 290 + 15);
    EXPECT_EQ(vertical[0], "579");
    EXPECT_EQ(vertical.back(), "\"Not 180 plot\"");
    expectalong(vertical, 360, spacing, [](double t) { return verticalbeam(t, -90); });
    // The session file: its header, and every value of every plot file where the rotator stood.
    std::vector<std::string> header;
    const auto rows = sessionrows(scratch.read("yagi-session.csv"), header);
    ASSERT_EQ(header.size(), 14u);
    EXPECT_EQ(header[0], "# frequency: 145");
    EXPECT_EQ(header[3], "# antenna: My Yagi");
    EXPECT_EQ(header[5], "# angles: azimuth 180, vertical 360");
    EXPECT_EQ(header[6], "# trot: azimuth 33, vertical 33");
    EXPECT_EQ(header[9], "# rotator: Dummy rotator");
    EXPECT_EQ(header[10], "# start: 0");
    // What a later run checks before it resumes the plan: its settings and its cuts in order.
    EXPECT_EQ(header[11], "# plan: POINTS 290; ANGLES 180; TROT 33; TROT_VERTICAL 33; NORM -70; START 0; "
                          "POLARISATIONS none; ELEVATIONS 0 30; VERTICAL True");
    EXPECT_EQ(header[12], "# cuts: 1 elevation 0; 2 elevation 30; 3 vertical");
    EXPECT_EQ(header[13], "cut,kind,polarisation,azimuth,elevation,angle,dbm,value");
    ASSERT_EQ(rows.size(), 4u * 290);
    const char* files[] = {"yagi-el0.PLP", "yagi-el30.PLP", "yagi-vertical.PLP"};
    for (std::size_t c = 0; c < 3; ++c) {
        const std::vector<std::string> plot = lines(scratch.read(files[c]));
        const std::size_t n = c < 2 ? 290 : 580;
        for (std::size_t j = 0; j < n; ++j) {
            const std::vector<std::string>& row = rows[c * 290 + j];
            ASSERT_EQ(row.size(), 8u);
            EXPECT_EQ(row[0], std::to_string(c + 1));
            EXPECT_EQ(row[1], c < 2 ? "azimuth" : "vertical");
            EXPECT_EQ(row[7], plot[j + 1]);
            const double angle = std::atof(row[5].c_str());
            EXPECT_NEAR(angle, (c < 2 ? 180.0 : 360.0) * static_cast<double>(j) / static_cast<double>(n - 1), 1e-9);
            const double az = std::atof(row[3].c_str()), el = std::atof(row[4].c_str());
            if (c < 2) {
                // The measured elevation stays within a degree of the plan.
                EXPECT_NEAR(el, c == 0 ? 0 : 30, 1.0) << row[4];
                EXPECT_NEAR(az, angle, 0.01);
            } else if (angle < 89 || angle > 271) {
                // In front, at START: the elevation is the angle below the horizon.
                EXPECT_NEAR(std::remainder(az, 360.0), 0, 1.0) << row[3];
                EXPECT_NEAR(el, std::remainder(angle, 360.0), 0.01);
            } else if (angle > 91 && angle < 269) {
                EXPECT_NEAR(az, 180, 1.0) << row[3];
                EXPECT_NEAR(el, angle - 180, 0.01);
            }
        }
    }
    // The Planet file from the session: the azimuth cut at elevation 0 and the whole vertical plane,
    // in front and behind as measured.
    const RunResult msi = runplpview(scratch, {"--msi", "yagi.msi", "yagi-session.csv"});
    ASSERT_EQ(msi.status, 0) << msi.err;
    EXPECT_EQ(msi.out.find("were not measured"), std::string::npos) << msi.out;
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
    double top = 0;
    for (const auto& row : rows) top = std::max(top, 20 * std::log10(std::atof(row[7].c_str())));
    // Plot angles 30 (elevation 30 in front) and 150 (elevation -30 behind): rows 48 and 241 of the plane.
    for (const auto& [degrees, row] : {std::pair<std::size_t, std::size_t>{30, 2 * 290 + 48}, std::pair<std::size_t, std::size_t>{150, 2 * 290 + 241}}) {
        EXPECT_NEAR(std::atof(rows[row][5].c_str()), static_cast<double>(degrees), 0.4);
        EXPECT_NEAR(planetv[degrees], top - 20 * std::log10(std::atof(rows[row][7].c_str())), 0.5) << degrees;
    }
    // The second cut turned back the other way, and the vertical plane started from the nearer end:
    // four sweeps of 33 s, the moves between them (the half turn between the two vertical sweeps at
    // 6 degrees a second among them) and the set-up and closing waits.
    EXPECT_LT(r.seconds, 132 + 50 + 25) << "an idle move between the cuts";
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
    // Before them, the move to the start by way of a point 10 degrees off it, for the rotator's speed.
    ASSERT_GE(targets.size(), 10u);
    EXPECT_EQ(std::vector<double>(targets.begin(), targets.begin() + 6), (std::vector<double>{-10, 0, 90, 180, 270, 360}));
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
    // Cut 1: the move by way of a point 10 degrees off (for the speed), the approach and four legs;
    // cut 2: the approach (sent while the antenna's questions are asked), its first leg, then the
    // connection drops.
    {"RotatorLost", {"--drop-after", "8", "--drop-delay", "1"}, "145\nyagi\n\nMy Yagi\n5\nh\n", "",
     "lost the connection to rotctld"},
    // The cut is saved before its questions: the interrupt key there keeps it.
    {"InterruptAtTheQuestions", {}, "145\nyagi\n\n", "Name of antenna? ",
     "antscan: interrupted; cut 1 (elevation 0) is kept in yagi-el0.PLP and yagi-session.csv\n"},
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

// A Yaesu G-5500's range on Hamlib's rotctld: a whole turn from START 0 leaves the antenna at 360;
// the plan run after it starts from there, its azimuth cut turning back from 360 without an idle
// turn, and measures the whole vertical plane (elevation 0 to 180 at START and START + 180).
TEST(Session, APlanFromWhereAWholeTurnLeftAG5500) {
    Scratch scratch;
    const std::string g5500 = "min_az=0,max_az=450,min_el=0,max_el=180";
    const RunResult r = runscan(
        scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                  .settings = plansettings({"TROT = 63"}, "START = 0\n"),
                  .input = "145\nwhole\n\nMy Yagi\n5\nh\n",
                  .followup = "145\nyagi\n\nMy Yagi\n5\nh\n",
                  .followupsettings = plansettings({"TROT = 63"}, "START = 0\nVERTICAL = True\nTROT_VERTICAL = 33\n"),
                  .rotator = {"rotctld", "-C", g5500}});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.followupstatus, 0) << r.followuperr;
    EXPECT_EQ(r.followuperr, "");
    EXPECT_NE(r.followupout.find("The antenna is at 360.0 degrees, elevation 0.0, where the first cut starts"),
              std::string::npos)
        << r.followupout;
    const double spacing = 6.0 * 63 / 289;
    expectalong(lines(scratch.read("yagi.PLP")), 360, spacing, [](double a) { return simulatedbeam(a, 0); });
    const std::vector<std::string> vertical = lines(scratch.read("yagi-vertical.PLP"));
    ASSERT_EQ(vertical.size(), 2u * 290 + 15);
    expectalong(vertical, 360, 6.0 * 33 / 289, [](double t) { return verticalbeam(t, 0); });
    // No idle turn back to 0 (60 s): the azimuth cut, the vertical plane's two sweeps and the half
    // turn between them, the moves and the waits.
    EXPECT_LT(r.followupseconds, 63 + 2 * 33 + 30 + 25) << r.followupout;
}

// The vertical plane on a stand-in G-5500 whose elevation is slower than its azimuth and stops 2
// degrees short of its end stops: the plan says before the go-ahead which cut cannot finish in its
// time; with TROT_VERTICAL long enough the plane is measured, joined across the short ends.
TEST(Session, TheVerticalPlaneOnASlowElevationThatStopsShort) {
    const std::vector<std::string> g5500 = {"--speed", "90", "--el-speed", "10", "--min", "0", "--max", "450",
                                            "--min-el", "0", "--max-el", "180", "--el-short", "2", "--short", "2"};
    {
        Scratch scratch;
        const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                              .settings = plansettings({"TROT = 5"}, "VERTICAL = True\n"),
                                              .input = "145\nyagi\n\nMy Yagi\n5\nh\n",
                                              .rotator = g5500});
        EXPECT_NE(r.status, 0);
        // 180 degrees at 10 a second: 18 s and the start, against TROT 5. Said before the go-ahead,
        // and the same when the cut has failed.
        const std::string before = "degrees per second in elevation: the 180 degrees of each sweep of cut 2 take about ";
        const std::size_t at = r.out.find(before);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::size_t set = r.out.find("set TROT_VERTICAL = ", at);
        ASSERT_NE(set, std::string::npos) << r.out;
        EXPECT_LT(at, r.out.find("Ready: press <ENTER> to start the 2 cuts of the plan ")) << r.out;
        // Both figures rest on speeds and start-up times measured on a busy machine, the first on the
        // moves to the first cut and the second on the sweep itself, so each is checked against the
        // rotator's own 18 s and a start-up of up to 3 s rather than against the other.
        const int advised = std::stoi(r.out.substr(set + 20));
        EXPECT_GE(advised, 19) << r.out;
        EXPECT_LE(advised, 21) << r.out;
        const std::size_t after = r.err.find("set TROT_VERTICAL = ");
        ASSERT_NE(after, std::string::npos) << r.err;
        const int needed = std::stoi(r.err.substr(after + 20));
        EXPECT_GE(needed, 19) << r.err;
        EXPECT_LE(needed, 21) << r.err;
        EXPECT_NE(r.err.find(" or more", after), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("cut 1 (elevation 0) is kept in yagi.PLP and yagi-session.csv"), std::string::npos) << r.err;
        EXPECT_TRUE(leftstopped(r));
    }
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                          .settings = plansettings({"TROT = 5"}, "VERTICAL = True\nTROT_VERTICAL = 21\n"),
                                          .input = "145\nyagi\n\nMy Yagi\n5\nh\n",
                                          .rotator = g5500});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("set TROT_VERTICAL"), std::string::npos) << r.out;
    // The analyser sweeps for each kind of cut's own time.
    EXPECT_NE(wiretext(r.wire).find("sweeptime 5\r\nresume\r\npause\r\ndata 2\r\nsweeptime 21\r\nresume\r\n"),
              std::string::npos)
        << wiretext(r.wire);
    const std::vector<std::string> vertical = lines(scratch.read("yagi-vertical.PLP"));
    ASSERT_EQ(vertical.size(), 2u * 290 + 15);
    // Each sweep stopped 2 degrees short of its end: the gaps at 0 and 180 are joined.
    expectalong(vertical, 360, 10.0 * 21 / 289, [](double t) { return verticalbeam(t, 0); }, {0, 180}, 3);
    // The azimuth stood still where it had landed (2 short of START or START + 180) through each
    // sweep, and no row claims an elevation beyond the rotator's range.
    std::vector<std::string> header;
    const auto rows = sessionrows(scratch.read("yagi-session.csv"), header);
    ASSERT_EQ(rows.size(), 290u + 580);
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (std::size_t j = 290; j < rows.size(); ++j) {
        const double az = std::atof(rows[j][3].c_str()), el = std::atof(rows[j][4].c_str());
        const int half = std::abs(std::remainder(az - 180, 360.0)) < 90;
        lo[half] = std::min(lo[half], az);
        hi[half] = std::max(hi[half], az);
        EXPECT_GE(el, -0.01) << j;
        EXPECT_LE(el, 180 + 0.01) << j << ": " << rows[j][3] << "," << rows[j][4] << "," << rows[j][5];
    }
    EXPECT_LT(hi[0] - lo[0], 0.05);
    EXPECT_LT(hi[1] - lo[1], 0.05);
}

// An analyser pulled out 2 s into the second cut is reported at once, not when the cut's time is
// over; the rotator is stopped and the first cut kept.
TEST(Session, AnAnalyserLostMidCutIsReportedAtOnce) {
    Scratch scratch;
    const RunResult r = runscan(
        scratch, {.simargs = {"--model", "basic", "--noise", "0", "--disconnect-on", "resume", "--disconnect-skip", "1",
                              "--disconnect-delay", "2"},
                  .settings = plansettings({"TROT = 10"}, "ELEVATIONS = 0, 30\n"),
                  .input = "145\nyagi\n\nMy Yagi\n5\nh\n",
                  .rotator = {"--speed", "45"}});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no longer reachable"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; cut 1 (elevation 0) is kept in yagi-el0.PLP and yagi-session.csv\n"), std::string::npos)
        << r.err;
    double second = -1;
    int resumes = 0;
    for (const Received& w : r.wire) {
        if (w.bytes == "resume\r\n" && ++resumes == 2) second = w.t;
    }
    ASSERT_GT(second, 0) << wiretext(r.wire);
    expectwithin("at once", r.ended - (second + 2), -stampjitter, 1 + atonce(), "analyser lost mid-cut");
    EXPECT_TRUE(leftstopped(r));
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"Skellarith.config", "yagi-el0.PLP", "yagi-session.csv"}));
}

// The files of a session when the disk fills or the folder is taken away mid-plan: the new cut is
// saved first (or its recovery file), then the earlier cuts are rescaled, then the session file;
// the error names each file that failed and only what is on disk.
TEST(Session, AFailedRewriteLosesNoCut) {
    if (underwine()) GTEST_SKIP() << "Wine runs only as the owner of its prefix";
    Scratch scratch;
    ::mkdir(scratch.path("plots").c_str(), 0777);
    ::chmod(scratch.path("plots").c_str(), 0777);  // whatever the umask
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--turned-before", "1"},
                                          .settings = plansettings({"TROT = 5", "NORM = 99", "PATH = plots/"},
                                                                   "POLARISATIONS = H, V\n"),
                                          .input = "145\nyagi\n\nMy Yagi\n5\n\n",
                                          .actionat = "Saved cut 1 of 2 (elevation 0, H) to file yagi-H.PLP\n",
                                          .action = "chmod 555 plots",
                                          .unprivileged = true,
                                          .rotator = {"--speed", "90"}});
    EXPECT_NE(r.status, 0);
    // Cut 2, the stronger, is in its recovery file on its own scale; cut 1 keeps its file.
    const std::string marker = "its readings are saved in ";
    const std::size_t at = r.err.find(marker);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string recovered = r.err.substr(at + marker.size(), r.err.find(';', at) - at - marker.size());
    EXPECT_NE(recovered.find("yagi-V-recovered"), std::string::npos) << recovered;
    const std::vector<std::string> cut2 = lines(readfile(recovered));
    EXPECT_EQ(strongest(cut2), 1000.0);
    EXPECT_EQ(cut2[303], "\"Vertical\"");
    EXPECT_EQ(strongest(lines(scratch.read("plots/yagi-H.PLP"))), 1000.0);
    EXPECT_NE(r.err.find("it keeps cut 1 on the earlier scale"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cuts 1 to 2 are kept in plots/yagi-H.PLP and " + recovered), std::string::npos) << r.err;
    // The session file of both cuts went where a file could still be written.
    const std::string sessionmarker = "the session is saved in ";
    const std::size_t s = r.err.find(sessionmarker);
    ASSERT_NE(s, std::string::npos) << r.err;
    const std::string session = r.err.substr(s + sessionmarker.size(), r.err.find(';', s) - s - sessionmarker.size());
    std::vector<std::string> header;
    EXPECT_EQ(sessionrows(readfile(session), header).size(), 2u * 290);
    std::remove(recovered.c_str());
    std::remove(session.c_str());
    ::chmod(scratch.path("plots").c_str(), 0777);

    // A file-size limit that the session file of two cuts passes: it is named as holding cut 1 only.
    Scratch full;
    const RunResult f = runscan(full, {.simargs = {"--model", "basic", "--noise", "0"},
                                       .settings = plansettings({"TROT = 5"}, "POLARISATIONS = H, V\n"),
                                       .input = "145\nyagi\n\nMy Yagi\n5\n\n",
                                       .filesizelimit = 24000,
                                       .rotator = {"--speed", "90"}});
    EXPECT_NE(f.status, 0);
    EXPECT_NE(f.err.find("cuts 1 to 2 are kept in yagi-H.PLP and yagi-V.PLP; yagi-session.csv holds cut 1 only"),
              std::string::npos)
        << f.err;
    EXPECT_EQ(sessionrows(full.read("yagi-session.csv"), header).size(), 290u);
}

}  // namespace
}  // namespace antscan::e2e
