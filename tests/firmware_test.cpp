// The real antscan against the simulator playing the real analyser's console (basic model and
// Ultra): its greeting, per-byte echo, prompt after every line, its own point count and its
// spellings of a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

const std::string banner =
    "Yarvo's antenna range with TinySA, using Fenwy's PolarPlot, version 2.1\n" + std::string(71, '-') + "\n";

// A level line as the firmware spells it, read here on its own terms: ":" is a first digit of
// ten, 0x19 is infinity.
double firmwaredb(std::string text) {
    const std::size_t sign = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.substr(sign) == "\x19") return sign ? -HUGE_VAL : HUGE_VAL;
    if (text.size() > sign && text[sign] == ':') text.replace(sign, 1, "10");
    return std::strtod(text.c_str(), nullptr);
}

// The plot file's readings are the levels the analyser sent, each at its own place: scaled to
// the strongest (NORM 99), none dropped, none moved.
void expectreadingsmatch(const std::vector<std::string>& file, const std::vector<std::string>& sent) {
    ASSERT_GE(file.size(), sent.size() + 15);
    double strongest = -HUGE_VAL;
    for (const std::string& s : sent) strongest = std::max(strongest, firmwaredb(s));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const double expected = 1000 * std::pow(10.0, (firmwaredb(sent[i]) - strongest) / 20);
        const double got = std::strtod(file[i + 1].c_str(), nullptr);
        EXPECT_NEAR(got, expected, 1e-9 * std::max(1.0, expected)) << "reading " << i + 1 << ": sent " << sent[i];
    }
}

std::string settings(const std::vector<std::string>& change) {
    std::vector<std::string> all = {"POINTS = 290"};
    all.insert(all.end(), change.begin(), change.end());
    // A later change of the same key wins.
    std::vector<std::string> merged;
    for (const std::string& c : all) {
        const std::string key = c.substr(0, c.find(" ="));
        std::erase_if(merged, [&](const std::string& m) { return m.rfind(key + " =", 0) == 0; });
        merged.push_back(c);
    }
    return settingswith(merged);
}

std::string wirefor(const std::string& mode, const std::string& sweep,
                    const std::string& readout = "trace\r\ncalc\r\n") {
    return (mode.empty() ? "" : mode + "\r\n") + sweep + "\r\nrbw 10\r\n" + readout +
           "sweeptime 0.5\r\nsweeptime 1\r\nresume\r\npause\r\ndata 2\r\n";
}

struct ModelRun {
    const char* name;
    std::vector<std::string> simargs;
    std::vector<std::string> settings;
    std::string frequency;  // typed
    std::string wire;
    std::string connect;    // the input-selection message, if any
    int readings;           // how many the analyser sends
    int points;             // POINTS
};

void PrintTo(const ModelRun& m, std::ostream* os) { *os << m.name; }

class ModelRuns : public ::testing::TestWithParam<ModelRun> {};

TEST_P(ModelRuns, EveryReadingTheAnalyserSendsReachesThePlotFile) {
    const ModelRun& m = GetParam();
    Scratch scratch;
    std::vector<std::string> change = m.settings;
    change.push_back("POINTS = " + std::to_string(m.points));
    const RunResult r = runscan(scratch, {.simargs = m.simargs, .settings = settings(change),
                                          .input = m.frequency + "\nyagi5\n\nMy Yagi\n5\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(wiretext(r.wire), m.wire);
    const std::string k = std::to_string(m.readings);
    const std::string advice =
        m.readings == m.points
            ? ""
            : "The analyser sent " + k + " readings, but POINTS is " + std::to_string(m.points) +
                  " in Skellarith.config: the plot file holds all " + k + "; set POINTS = " + k + " to match the analyser\n";
    EXPECT_EQ(r.out, banner + "Listening for TSA on port " + portof(r.out) + "\n" +
                         "Loaded settings from config file: 360 degrees scan in 1 seconds\n" + std::string(33, '-') +
                         "\nEnter operating frequency in MHz? " + systemtext(m.connect) +
                         "Enter filename to save? Ready: start rotator and press <ENTER> to commence scan Running scan\n"
                         "Read all " + k + " values\n" + advice +
                         "Name of antenna? How many elements? What polarisation (H or V)? Saved data to file yagi5.PLP\n");
    // The reply ends at the analyser's prompt: no time-out and no wait for silence.
    expectwithin("at once", shownat(r, "Read all") - receivedat(r, "data 2"), -shownjitter, atonce(), m.name);

    const std::vector<std::string> file = lines(scratch.read("yagi5.PLP"));
    ASSERT_EQ(file.size(), static_cast<std::size_t>(m.readings + 15));
    EXPECT_EQ(file[0], std::to_string(m.readings - 1));
    EXPECT_EQ(file[static_cast<std::size_t>(m.readings + 1)], k);
    ASSERT_EQ(r.sent.size(), static_cast<std::size_t>(m.readings));
    expectreadingsmatch(file, r.sent);
    // What the analyser sent was dBm, the antenna's pattern point by point: no other unit, no
    // trace maths flattening it.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const std::string& level : r.sent) {
        const double db = firmwaredb(level);
        if (std::isinf(db)) continue;
        EXPECT_TRUE(db >= -130 && db <= 0) << level;
        lo = std::min(lo, db);
        hi = std::max(hi, db);
    }
    EXPECT_GT(hi - lo, 20);
}

const ModelRun modelruns[] = {
    {"BasicWithPointsMatching", {"--model", "basic"}, {}, "145", wirefor("mode low input", "sweep cw 145M 290"),
     "Connect to LOW input\n", 290, 290},
    {"BasicWithPointsTooHigh", {"--model", "basic"}, {}, "145", wirefor("mode low input", "sweep cw 145M 450"),
     "Connect to LOW input\n", 290, 450},
    {"BasicWithPointsTooLow", {"--model", "basic"}, {}, "145", wirefor("mode low input", "sweep cw 145M 12"),
     "Connect to LOW input\n", 290, 12},
    {"UltraWithPointsMatching", {"--model", "ultra"}, {"ULTRA = True"}, "1296", wirefor("", "sweep cw 1296M 450"), "",
     450, 450},
    {"UltraWithPointsTooLow", {"--model", "ultra"}, {"ULTRA = True"}, "1296", wirefor("", "sweep cw 1296M 290"), "",
     450, 290},
    {"UltraWithPointsTooHigh", {"--model", "ultra"}, {"ULTRA = True"}, "1296", wirefor("", "sweep cw 1296M 1000"), "",
     450, 1000},
    // The operator set 100 points on the device; the low input keeps them, a change to high resets them.
    {"BasicOperatorPointsKeptOnTheLowInput", {"--model", "basic", "--points", "100"}, {}, "145",
     wirefor("mode low input", "sweep cw 145M 100"), "Connect to LOW input\n", 100, 100},
    {"BasicInputChangeResetsThePoints", {"--model", "basic", "--points", "100"}, {}, " 433.92 ",
     wirefor("mode high input", "sweep cw 433.92M 100"), "Connect to HIGH input\n", 290, 100},
    {"UltraDoublePrompt", {"--model", "ultra", "--double-prompt"}, {"ULTRA = True"}, "433.92",
     wirefor("", "sweep cw 433.92M 450"), "", 450, 450},
    // Every spelling of a level the firmware has: ":" for ten, 0 for zero, the infinity mark. The
    // range's noise steady at -100 dBm and the antenna 8 dB weaker: the back of the pattern is
    // -100 dBm exactly, which these builds spell with ":".
    {"OlderFirmwareZeroAndInfinity",
     {"--model", "basic", "--old-firmware", "--floor", "-100", "--noise", "0", "--gain", "-8", "--zero", "5", "--infinity", "7"},
     {}, "145", wirefor("mode low input", "sweep cw 145M 290"), "Connect to LOW input\n", 290, 290},
    {"ExponentAndPlusSignGoOutAsPlainDecimals", {"--model", "basic"}, {}, "+4.3392E2",
     wirefor("mode high input", "sweep cw 433.92M 290"), "Connect to HIGH input\n", 290, 290},
    {"PlusSignDropped", {"--model", "basic"}, {}, "+145", wirefor("mode low input", "sweep cw 145M 290"),
     "Connect to LOW input\n", 290, 290},
    // Left by the operator in another unit and with trace maths on: set right, and said so.
    {"DisplayInWattsWithMaximumHold", {"--model", "basic", "--unit", "W", "--calc", "MAXH"}, {}, "145",
     wirefor("mode low input", "sweep cw 145M 290", "trace\r\ntrace dBm\r\ncalc\r\ncalc off\r\n"),
     "Connect to LOW input\nThe analyser showed its levels in W: set to dBm for the scan\n"
     "Trace 1 held MAXH over earlier sweeps: trace maths turned off for the scan\n",
     290, 290},
    {"UltraInDbMicrovoltsAveraging", {"--model", "ultra", "--unit", "dBuV", "--calc", "AVER4"}, {"ULTRA = True"},
     "1296", wirefor("", "sweep cw 1296M 450", "trace\r\ntrace dBm\r\ncalc\r\ncalc off\r\n"),
     "The analyser showed its levels in dB\xc2\xb5V: set to dBm for the scan\n"
     "Trace 1 held AVER4 over earlier sweeps: trace maths turned off for the scan\n",
     450, 450},
    // The prompt that ends "pause" comes late and alone, before "data 2" is echoed.
    {"PausePromptLateAndAlone", {"--model", "basic", "--busy-on", "pause", "--busy", "0.15"}, {}, "145",
     wirefor("mode low input", "sweep cw 145M 290"), "Connect to LOW input\n", 290, 290},
    // A reading's line cut in two by a gap of a quarter second.
    {"LineCutByAGap", {"--model", "basic", "--split", "5"}, {}, "145", wirefor("mode low input", "sweep cw 145M 290"),
     "Connect to LOW input\n", 290, 290},
};

INSTANTIATE_TEST_SUITE_P(Firmware, ModelRuns, ::testing::ValuesIn(modelruns),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Firmware, OlderFirmwareSpellingsWereReallySent) {
    // The table above proves nothing about ":" unless the simulator sends it at the noise floor.
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--old-firmware", "--floor", "-100", "--noise", "0",
                                                      "--gain", "-8", "--zero", "5", "--infinity", "7"},
                                          .settings = settings({}),
                                          .input = "145\nyagi5\n\nMy Yagi\n5\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.sent.size(), 290u);
    EXPECT_GT(std::count(r.sent.begin(), r.sent.end(), "-:.000000e+01"), 5);
    EXPECT_EQ(r.sent[4], "0");
    EXPECT_EQ(r.sent[6], "-\x19");
    const std::vector<std::string> file = lines(scratch.read("yagi5.PLP"));
    EXPECT_EQ(file[5], "1000.0");  // 0 dB is the strongest reading
    EXPECT_EQ(file[7], "0.0");     // an infinitely weak one is 0 mV
}

// A greeting waiting at open, a double prompt and surplus reply lines change nothing: same
// console text, wire bytes, waits and plot file as over a clean link.
TEST(Firmware, UntidyRepliesChangeNothing) {
    const std::string input = "145\nyagi5\n\nMy Yagi\n5\nh\n";
    Scratch clean, untidy;
    const RunResult a = runscan(clean, {.simargs = {"--model", "basic", "--no-greeting"}, .settings = settings({}), .input = input});
    const RunResult b = runscan(untidy, {.simargs = {"--model", "basic", "--double-prompt", "--extra-lines", "2"},
                                         .settings = settings({}),
                                         .input = input});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    std::string aout = a.out, bout = b.out;
    aout.replace(aout.find(portof(aout)), portof(aout).size(), "PORT");
    bout.replace(bout.find(portof(bout)), portof(bout).size(), "PORT");
    EXPECT_EQ(aout, bout);
    EXPECT_EQ(wiretext(a.wire), wiretext(b.wire));
    for (const RunResult* r : {&a, &b}) {
        expectwithin("program wait", receivedat(*r, "sweeptime 1") - receivedat(*r, "sweeptime 0.5"), 2.0 - stampjitter,
                     2.0 + waitover(), "set-up wait");
        expectwithin("at once", shownat(*r, "Read all") - receivedat(*r, "data 2"), -shownjitter, atonce(), "capture");
    }
    std::vector<std::string> fa = lines(clean.read("yagi5.PLP")), fb = lines(untidy.read("yagi5.PLP"));
    ASSERT_EQ(fa.size(), 305u);
    ASSERT_EQ(fb.size(), 305u);
    fa[301] = fb[301] = "";  // the date line
    EXPECT_EQ(fa, fb);
}

// The analyser is not on the port named: the message lists the ports that are there, the analyser
// marked by its USB identity.
TEST(Firmware, APortThatDoesNotExistListsThePortsThatDo) {
    if (underwine()) GTEST_SKIP() << "Windows lists its ports from its own records (unit-tested under Wine)";
    Scratch scratch;
    const std::string sys = scratch.path("sys");
    const std::string usb = sys + "/devices/pci0000:00/usb1/1-2";
    std::filesystem::create_directories(usb + "/1-2:1.0");
    std::filesystem::create_directories(sys + "/class/tty/ttyACM3");
    scratch.write("sys/devices/pci0000:00/usb1/1-2/idVendor", "0483\n");
    scratch.write("sys/devices/pci0000:00/usb1/1-2/idProduct", "5740\n");
    scratch.write("sys/devices/pci0000:00/usb1/1-2/product", "tinySA4\n");
    std::filesystem::create_directory_symlink(usb + "/1-2:1.0", sys + "/class/tty/ttyACM3/device");
    const RunResult r = runscan(scratch, {.settings = settingswith({"TSAPORT = /dev/ttyACM0"}),
                                          .input = "145\n",
                                          .sysclasstty = sys + "/class/tty"});
    if (r.status == 124) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "antscan: cannot open port /dev/ttyACM0: it does not exist; serial ports here: /dev/ttyACM3 (tinySA4, USB "
              "0483:5740)\n");
    EXPECT_EQ(wiretext(r.wire), "");
}

struct FirmwareFailure {
    const char* name;
    std::vector<std::string> simargs;
    std::vector<std::string> settings;
    std::string frequency;
    std::string errhas;
    std::string wire;
};

void PrintTo(const FirmwareFailure& f, std::ostream* os) { *os << f.name; }

class FirmwareFailures : public ::testing::TestWithParam<FirmwareFailure> {};

TEST_P(FirmwareFailures, EndWithOneSentenceAndNoFile) {
    const FirmwareFailure& f = GetParam();
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = f.simargs, .settings = settings(f.settings),
                                          .input = f.frequency + "\nyagi5\n\nMy Yagi\n5\nh\n"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(f.errhas), std::string::npos) << r.err;
    EXPECT_EQ(wiretext(r.wire), f.wire);
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"Skellarith.config"});
}

const FirmwareFailure firmwarefailures[] = {
    {"ZeroFrequency", {"--model", "basic"}, {}, "0", "outside the range of the TinySA basic model", ""},
    {"NegativeFrequency", {"--model", "basic"}, {}, "-145", "outside the range of the TinySA basic model", ""},
    {"AboveTheBasicModelsRange", {"--model", "basic"}, {}, "1296", "(above 0 MHz up to 960 MHz)", ""},
    {"NegativeOnTheUltra", {"--model", "ultra"}, {"ULTRA = True"}, "-1e3", "outside the range of the TinySA Ultra", ""},
    {"MoreDigitsThanTheCommandLineHolds", {"--model", "basic"}, {}, "1e-40", "47 characters", ""},
    {"InfinitelyStrongReading", {"--model", "basic", "--plus-infinity", "9"}, {}, "145",
     "reading 9 of the sweep", wirefor("mode low input", "sweep cw 145M 290")},
};

INSTANTIATE_TEST_SUITE_P(Firmware, FirmwareFailures, ::testing::ValuesIn(firmwarefailures),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace antscan::e2e
