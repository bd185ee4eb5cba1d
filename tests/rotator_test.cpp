// The rotator under the program's control: the real antscan against the analyser simulator and
// either Hamlib's rotctld (its dummy rotator) or a scripted stand-in for it. The analyser
// simulator takes each reading at the azimuth the rotator reports at that reading's moment, so the
// plot file shows whether every reading was put at the angle the antenna really had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

// Every reading of the plot file (scaled with NORM -70, so that its level can be read back) lies
// within what the antenna shows one reading either side of its place: one step of the plot, or
// the angle between two readings as they were taken when the antenna turned faster than that.
void expectpattern(const std::vector<std::string>& file, double scanangle, double spacing = 0, double elevation = 0) {
    ASSERT_GT(file.size(), 16u);
    const std::size_t n = file.size() - 15;
    const double step = std::max(spacing, scanangle / static_cast<double>(n - 1));
    int misplaced = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double theta = scanangle * static_cast<double>(j) / static_cast<double>(n - 1);
        const double level = -70 + 20 * std::log10(std::strtod(file[j + 1].c_str(), nullptr) / 1000);
        double lo = 1e9, hi = -1e9;
        for (int k = -20; k <= 20; ++k) {
            const double e = simulatedbeam(theta + step * k / 20.0, elevation);
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
        if (level < lo - 0.3 || level > hi + 0.3) {
            if (++misplaced <= 5) {
                ADD_FAILURE() << "reading " << j + 1 << " at " << theta << " degrees: " << level
                              << " dB, the antenna shows " << lo << " to " << hi << " dB there";
            }
        }
    }
    EXPECT_EQ(misplaced, 0);
}

std::string rotatorsettings(const std::vector<std::string>& tsa, const std::string& rotator) {
    std::vector<std::string> change = {"POINTS = 290", "NORM = -70"};
    change.insert(change.end(), tsa.begin(), tsa.end());
    return settingswith(change) + "[ROTATOR]\n" + rotator;
}


const std::string typing = "145\nyagi5\n\nMy Yagi\n5\nh\n";

struct RotatorRun {
    const char* name;
    std::vector<std::string> rotator;  // the stand-in's options
    std::vector<std::string> tsa;      // settings in [TSA]
    std::string start;                 // START, or empty to leave it out
    double fastest;                    // degrees per second, the fastest the rotator turns
};

void PrintTo(const RotatorRun& r, std::ostream* os) { *os << r.name; }

class RotatorRuns : public ::testing::TestWithParam<RotatorRun> {};

TEST_P(RotatorRuns, EveryReadingLandsAtTheAngleTheAntennaHad) {
    const RotatorRun& c = GetParam();
    Scratch scratch;
    const double start = c.start.empty() ? 0 : std::atof(c.start.c_str());
    const RunResult r = runscan(
        scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                  .settings = rotatorsettings(c.tsa, "ROTCTLD = 127.0.0.1:@ROTPORT@\n" +
                                                         (c.start.empty() ? "" : "START = " + c.start + "\n")),
                  .input = typing,
                  .rotator = c.rotator,
                  .rotatorstart = start});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(": Stand-in rotator\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("where the scan starts\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nReady: press <ENTER> to start the scan; the rotator turns clockwise from "), std::string::npos)
        << r.out;
    const std::vector<std::string> file = lines(scratch.read("yagi5.PLP"));
    ASSERT_EQ(file.size(), 305u);
    double angle = 360;
    for (const std::string& s : c.tsa) {
        if (s.rfind("ANGLES", 0) == 0) angle = std::atof(s.c_str() + s.find('=') + 1);
    }
    double seconds = 0;
    for (const std::string& s : c.tsa) {
        if (s.rfind("TROT", 0) == 0) seconds = std::atof(s.c_str() + s.find('=') + 1);
    }
    // A tilted antenna's cut lies off the horizon, where the beam is another.
    double tilt = 0;
    for (std::size_t i = 0; i + 1 < c.rotator.size(); ++i) {
        if (c.rotator[i] == "--elevation") tilt = std::atof(c.rotator[i + 1].c_str());
    }
    expectpattern(file, angle, c.fastest * seconds / 289, tilt);
    // The rotator is stopped when the scan ends.
    EXPECT_TRUE(leftstopped(r));
    // Every move keeps the elevation the antenna stood at.
    std::string elevation = "0.00";
    for (std::size_t i = 0; i + 1 < c.rotator.size(); ++i) {
        if (c.rotator[i] == "--elevation") elevation = c.rotator[i + 1] + ".00";
    }
    for (const Received& command : r.rotatorcommands) {
        if (command.bytes.rfind("P ", 0) == 0) {
            EXPECT_EQ(command.bytes.substr(command.bytes.rfind(' ') + 1), elevation) << command.bytes;
        }
    }
}

const RotatorRun rotatorruns[] = {
    {"LateStart", {"--speed", "90", "--delay", "2"}, {"TROT = 8"}, "", 90},
    {"UnevenSpeed", {"--speed", "60", "--uneven"}, {"TROT = 10"}, "", 96},
    {"FasterThanTheScanTime", {"--speed", "120"}, {"TROT = 6"}, "", 120},
    {"HalfCircleFromAStartAzimuth", {"--speed", "90", "--azimuth", "200"}, {"ANGLES = 180", "TROT = 4"}, "100", 90},
    // What real controllers do. A GS-232 or SPID acknowledges "P" only after its own exchange: the
    // antenna is already turning when the acknowledgement comes.
    {"AcknowledgesLate", {"--speed", "90", "--ack-delay", "0.3"}, {"TROT = 8"}, "", 90},
    {"ReportsWholeDegrees", {"--speed", "60", "--whole", "--azimuth", "200"}, {"TROT = 10"}, "100", 60},
    {"StopsShortOfItsTargets", {"--speed", "60", "--short", "2", "--azimuth", "200"}, {"TROT = 10"}, "100", 60},
    {"HalfCircleStoppingShort", {"--speed", "60", "--short", "2.5", "--azimuth", "200"}, {"ANGLES = 180", "TROT = 6"},
     "100", 60},
    {"HuntsAboutItsTargetAtRest", {"--speed", "60", "--hunt", "0.3", "--azimuth", "200"}, {"TROT = 10"}, "100", 60},
    {"AntennaTiltedUp", {"--speed", "90", "--elevation", "30"}, {"TROT = 8"}, "", 90},
    // A range of 0 to 360: the turn from START 10 cannot end at 370, so it goes through the range's
    // one whole turn, and the plot still starts at START.
    {"WholeTurnThroughTheRangesWindow", {"--speed", "90", "--min", "0", "--max", "360"}, {"TROT = 8"}, "10", 90},
    // An azimuth rotator of 0 to 360 left at 360 by the last whole turn: it is not at START = 0
    // but a turn away, and goes back there before the scan turns clockwise.
    {"ParkedAt360", {"--speed", "90", "--az-only", "--min", "0", "--max", "360", "--azimuth", "360"}, {"TROT = 8"}, "0",
     90},
    // A controller that wraps its report: resting at -0.3 it says 359.7, at 360 it says 0. Its
    // azimuth is followed through north both ways.
    {"WrapsItsReport", {"--speed", "90", "--wrap", "--hunt", "0.3", "--azimuth", "10"}, {"TROT = 8"}, "0", 90},
    // The same controller on -180 to 180, left at -180 by a turn the other way: its report says
    // 180, a turn from where it stands in its own frame. Asked to go to -180, it stays: it is there.
    {"WrapsItsReportAtTheEndOfItsRange", {"--speed", "90", "--wrap", "--az-only", "--min", "-180", "--max", "180",
                                          "--azimuth", "-180"},
     {"TROT = 8"}, "0", 90},
    // Hunting wider than a degree either way about its target.
    {"HuntsWideAboutItsTarget", {"--speed", "60", "--hunt", "0.8", "--azimuth", "200"}, {"TROT = 10"}, "100", 60},
};

INSTANTIATE_TEST_SUITE_P(Rotator, RotatorRuns, ::testing::ValuesIn(rotatorruns),
                         [](const auto& param) { return std::string(param.param.name); });

struct RotatorFailure {
    const char* name;
    std::vector<std::string> rotator;
    std::vector<std::string> simargs;
    std::vector<std::string> tsa;
    std::string address;  // ROTCTLD
    std::string input;
    std::string outhas;   // the console output holds this
    std::string errhas;
    bool stopped;         // the rotator was left stopped (it had been sent moving)
};

void PrintTo(const RotatorFailure& f, std::ostream* os) { *os << f.name; }

class RotatorFailures : public ::testing::TestWithParam<RotatorFailure> {};

TEST_P(RotatorFailures, SayWhatWentWrongAndLeaveTheRotatorStopped) {
    const RotatorFailure& f = GetParam();
    Scratch scratch;
    std::vector<std::string> simargs = {"--model", "basic", "--noise", "0"};
    simargs.insert(simargs.end(), f.simargs.begin(), f.simargs.end());
    const RunResult r = runscan(scratch, {.simargs = simargs,
                                          .settings = rotatorsettings(f.tsa, "ROTCTLD = " + f.address + "\n"),
                                          .input = f.input,
                                          .rotator = f.rotator});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(f.errhas), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(f.outhas), std::string::npos) << r.out;
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"Skellarith.config"});
    if (f.stopped) {
        EXPECT_TRUE(leftstopped(r));
    }
}

const RotatorFailure rotatorfailures[] = {
    // 20 degrees to the start at 10 degrees a second: the program learns the speed and warns.
    {"TooSlowForTheScanTime", {"--speed", "10", "--azimuth", "20"}, {}, {"TROT = 6"}, "127.0.0.1:@ROTPORT@", typing,
     "degrees per second: the 360 degrees of the scan take about 3",
     "in the 6 s of the scan the antenna covered only ", true},
    {"ConnectionDroppedMidScan", {"--speed", "60", "--drop-after", "2", "--drop-delay", "0.5"}, {}, {"TROT = 8"},
     "127.0.0.1:@ROTPORT@", typing, "Running scan\n", "during the scan, with the antenna at ", false},
    {"CommandRefused", {"--azimuth", "30", "--refuse", "P", "--refuse-code", "-9"}, {}, {}, "127.0.0.1:@ROTPORT@",
     typing, "Enter filename to save? ",
     "refused \"P 0.00 0.00\": command rejected by the rotator (RPRT -9)", true},
    {"NothingListening", {}, {}, {}, "127.0.0.1:1", typing, "Listening for TSA on port",
     "cannot reach rotctld at 127.0.0.1:1", false},
    {"AnalyserLostDuringTheScan", {"--speed", "60"}, {"--disconnect-on", "resume", "--disconnect-delay", "0.5"},
     {"TROT = 3"}, "127.0.0.1:@ROTPORT@", typing, "Running scan\n", "no longer reachable", true},
    {"InputEndsAtTheGoAhead", {"--speed", "60", "--azimuth", "30"}, {}, {}, "127.0.0.1:@ROTPORT@", "145\nyagi5\n",
     "where the scan starts\n", "console input ended", true},
    // A rotator that comes no closer to the start is reported, not waited for.
    {"StuckOnTheWayToTheStart", {"--speed", "0", "--azimuth", "30"}, {}, {}, "127.0.0.1:@ROTPORT@", typing,
     "Enter filename to save? ", "the rotator stopped at 30.0 degrees on its way to 0.0 and has come no closer for 10 s",
     true},
};

INSTANTIATE_TEST_SUITE_P(Rotator, RotatorFailures, ::testing::ValuesIn(rotatorfailures),
                         [](const auto& param) { return std::string(param.param.name); });

// A scan that fits the rotator's range in no frame is refused before anything moves.
TEST(Rotator, AScanOutsideTheRangeIsRefusedBeforeAnythingMoves) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic"},
                                          .settings = rotatorsettings({"ANGLES = 180", "TROT = 4"},
                                                                      "ROTCTLD = 127.0.0.1:@ROTPORT@\nSTART = 350\n"),
                                          .input = typing,
                                          .rotator = {"--min", "0", "--max", "360"}});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err,
              "antscan: a scan of 180 degrees clockwise from START = 350 in section [ROTATOR] does not fit the rotator's "
              "range of 0 to 360 degrees; START from 0 to 180 (or 360 degrees more or less) works\n");
    for (const Received& command : r.rotatorcommands) {
        EXPECT_EQ(command.bytes.rfind("P ", 0), std::string::npos) << command.bytes;
        EXPECT_EQ(command.bytes.rfind("M ", 0), std::string::npos) << command.bytes;
    }
    EXPECT_EQ(wiretext(r.wire), "");
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"Skellarith.config"});
}

TEST(Rotator, InterruptDuringTheScanStopsTheRotator) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic"},
                                          .settings = rotatorsettings({"TROT = 10"}, "ROTCTLD = 127.0.0.1:@ROTPORT@\n"),
                                          .input = "145\nyagi5\n\n",
                                          .interruptat = "Running scan\n",
                                          .interruptdelay = 1.0,
                                          .rotator = {"--speed", "30"}});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(leftstopped(r));
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"Skellarith.config"});
}

// Hamlib's own rotctld with its dummy rotator (6 degrees a second, a little less when polled):
// a whole turn in 63 s.
TEST(Rotator, WholeTurnWithRotctld) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                          .settings = rotatorsettings({"TROT = 63"}, "ROTCTLD = 127.0.0.1:@ROTPORT@\nSTART = 0\n"),
                                          .input = typing,
                                          .rotator = {"rotctld"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": Dummy rotator\n"), std::string::npos) << r.out;
    expectpattern(lines(scratch.read("yagi5.PLP")), 360);
}

// A Yaesu G-5500's range (azimuth 0 to 450) on Hamlib's rotctld: a whole turn from START 0 ends at
// 360, and the next run starts from there. Both runs measure the whole turn.
TEST(Rotator, TwoWholeTurnsInARowOnAG5500) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                          .settings = rotatorsettings({"TROT = 63"}, "ROTCTLD = 127.0.0.1:@ROTPORT@\nSTART = 0\n"),
                                          .input = typing,
                                          .followup = "145\nsecond\n\nMy Yagi\n5\nh\n",
                                          .rotator = {"rotctld", "-C", "min_az=0,max_az=450,min_el=0,max_el=180"}});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.followupstatus, 0) << r.followuperr;
    EXPECT_EQ(r.followuperr, "");
    expectpattern(lines(scratch.read("yagi5.PLP")), 360);
    expectpattern(lines(scratch.read("second.PLP")), 360);
    // The second run began at 360: it went back to START before its scan.
    EXPECT_NE(r.followupout.find("The antenna is at 0.0 degrees, where the scan starts"), std::string::npos)
        << r.followupout;
}

// Hamlib's rotctld with the ranges of real rotators: every scan either runs inside the range, each
// plot starting at START, or is refused before anything moves.
struct RangeRun {
    const char* name;
    std::string range;  // rotctld's -C option, or empty for the dummy's own -180 to 450
    std::string start;
    std::string angles;
    bool fits;
};

void PrintTo(const RangeRun& r, std::ostream* os) { *os << r.name; }

class RotctldRanges : public ::testing::TestWithParam<RangeRun> {};

TEST_P(RotctldRanges, EveryPlotStartsAtStartOrTheScanIsRefusedBeforeAnyMove) {
    const RangeRun& c = GetParam();
    Scratch scratch;
    std::vector<std::string> rotator = {"rotctld"};
    if (!c.range.empty()) rotator.insert(rotator.end(), {"-C", c.range});
    const bool whole = c.angles == "360";
    const RunResult r = runscan(
        scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                  .settings = rotatorsettings({"ANGLES = " + c.angles, whole ? "TROT = 63" : "TROT = 33"},
                                              "ROTCTLD = 127.0.0.1:@ROTPORT@\nSTART = " + c.start + "\n"),
                  .input = typing,
                  .rotator = rotator,
                  .rotatorstart = std::atof(c.start.c_str())});
    if (!c.fits) {
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("does not fit the rotator's range"), std::string::npos) << r.err;
        EXPECT_EQ(wiretext(r.wire), "");
        EXPECT_EQ(scratch.files(), std::vector<std::string>{"Skellarith.config"});
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectpattern(lines(scratch.read("yagi5.PLP")), whole ? 360 : 180);
}

const RangeRun rangeruns[] = {
    {"ZeroTo360WholeFrom0", "min_az=0,max_az=360", "0", "360", true},
    {"ZeroTo360WholeFrom10", "min_az=0,max_az=360", "10", "360", true},
    {"ZeroTo360WholeFrom350", "min_az=0,max_az=360", "350", "360", true},
    {"ZeroTo360HalfFrom0", "min_az=0,max_az=360", "0", "180", true},
    {"ZeroTo360HalfFrom10", "min_az=0,max_az=360", "10", "180", true},
    {"ZeroTo360HalfFrom350", "min_az=0,max_az=360", "350", "180", false},
    {"PlusMinus180WholeFrom0", "min_az=-180,max_az=180", "0", "360", true},
    {"PlusMinus180WholeFrom10", "min_az=-180,max_az=180", "10", "360", true},
    {"PlusMinus180WholeFrom350", "min_az=-180,max_az=180", "350", "360", true},
    {"PlusMinus180HalfFrom0", "min_az=-180,max_az=180", "0", "180", true},
    {"PlusMinus180HalfFrom10", "min_az=-180,max_az=180", "10", "180", false},
    {"PlusMinus180HalfFrom350", "min_az=-180,max_az=180", "350", "180", true},
    {"DummyWholeFrom0", "", "0", "360", true},
    {"DummyWholeFrom10", "", "10", "360", true},
    {"DummyWholeFrom350", "", "350", "360", true},
    {"DummyHalfFrom0", "", "0", "180", true},
    {"DummyHalfFrom10", "", "10", "180", true},
    {"DummyHalfFrom350", "", "350", "180", true},
};

INSTANTIATE_TEST_SUITE_P(Rotator, RotctldRanges, ::testing::ValuesIn(rangeruns),
                         [](const auto& param) { return std::string(param.param.name); });

// On a terminal the scan wait shows the seconds left on one line, erased when the wait ends.
TEST(Progress, OnATerminalTheScanWaitCountsDownInPlace) {
    if (underwine()) GTEST_SKIP() << "the terminal is the Windows console's own";
    Scratch scratch;
    const RunResult r = runscan(scratch, {.settings = settingswith({"TROT = 2"}), .input = typing, .terminal = true});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("\rScanning: 2 s left"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\rScanning: 1 s left"), std::string::npos) << r.out;
    const std::string erase = "\r" + std::string(std::string("Scanning: 2 s left").size(), ' ') + "\r";
    EXPECT_NE(r.out.find(erase + "Read all 12 values"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace antscan::e2e
