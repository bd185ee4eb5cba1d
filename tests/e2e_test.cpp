// The real antscan against the analyser simulator: transcripts, bytes on the wire, waits, files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <chrono>
#include <csignal>
#include <regex>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

const std::string banner =
    "Yarvo's antenna range with TinySA, using Fenwy's PolarPlot, version 2.1\n" + std::string(71, '-') + "\n";
const std::string typical = "145\nyagi5\n\nMy Yagi\n5\nh\n";
const std::string typicalwire =
    "mode low input\r\nsweep cw 145M 12\r\nrbw 10\r\ntrace\r\ncalc\r\nsweeptime 0.5\r\nsweeptime 1\r\nresume\r\npause\r\ndata 2\r\n";
// An analyser that never sends its prompt is not asked for its unit and trace maths.
const std::string promptlesswire =
    "mode low input\r\nsweep cw 145M 12\r\nrbw 10\r\nsweeptime 0.5\r\nsweeptime 1\r\nresume\r\npause\r\ndata 2\r\n";

std::string transcript(const std::string& port, const std::string& connect, const std::string& file,
                       const std::string& ang = "360") {
    return banner + "Listening for TSA on port " + port + "\n" +
           "Loaded settings from config file: " + ang + " degrees scan in 1 seconds\n" + std::string(33, '-') + "\n" +
           "Enter operating frequency in MHz? " + connect +
           "Enter filename to save? Ready: start rotator and press <ENTER> to commence scan Running scan\n"
           "Read all 12 values\n"
           "Name of antenna? How many elements? What polarisation (H or V)? Saved data to file " + file + "\n";
}

TEST(WholeRun, TranscriptWireWaitsAndFileAreExact) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.settings = settingswith(), .input = typical});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, transcript(portof(r.out), "Connect to LOW input\n", "yagi5.PLP"));
    EXPECT_EQ(wiretext(r.wire), typicalwire);
    // 2 s after "sweeptime 0.5", TROT seconds of scan, 5 s before the end, and nothing more.
    expectwithin("program wait", receivedat(r, "sweeptime 1") - receivedat(r, "sweeptime 0.5"), 2.0 - stampjitter,
                 2.0 + waitover(), "set-up wait");
    expectwithin("program wait", receivedat(r, "pause") - receivedat(r, "resume"), 1.0 - stampjitter, 1.0 + waitover(),
                 "scan wait");
    expectwithin("program wait", r.ended - shownat(r, "Saved data to file"), 5.0, 5.0 + waitover(), "closing wait");
    // The console stamp may be a look early and the simulator's stamp late.
    expectwithin("at once", shownat(r, "Read all") - receivedat(r, "data 2"), -shownjitter, atonce(), "capture");

    const std::vector<std::string> got = lines(scratch.read("yagi5.PLP"));
    const std::vector<std::string> golden = lines(readfile(EXPECTED_DIR "/yagi5.PLP"));
    ASSERT_EQ(got.size(), 27u);
    ASSERT_EQ(golden.size(), 27u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (i == 23) continue;  // the date line, checked below
        EXPECT_EQ(got[i], golden[i]) << "line " << i + 1;
    }
    EXPECT_TRUE(std::regex_match(got[23], std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)"))) << got[23];
    EXPECT_TRUE(stampedduring(got[23], r)) << got[23];
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"Skellarith.config", "yagi5.PLP"}));
}

// Whole runs that differ from the typical one in one respect each.
struct Variant {
    const char* name;
    std::vector<std::string> simargs;
    std::vector<std::string> settings;
    std::string input;
    std::string wire;       // every command received, in order
    std::string connect;    // the input-selection message, if any
    std::string file;       // the plot file's name in the closing message
    std::string path;       // where the plot file lands, inside the scratch folder
    std::vector<std::pair<int, std::string>> filelines;  // (line number, text) to check
    bool sameasgolden;      // the readings match the typical run's
    long maxrssmib = 0;     // when set, the program's peak memory stays below this
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class Runs : public ::testing::TestWithParam<Variant> {};

TEST_P(Runs, CompleteWithTheirOwnCommandsAndFile) {
    const Variant& v = GetParam();
    Scratch scratch;
    ::mkdir(scratch.path("plots").c_str(), 0755);
    const RunResult r =
        runscan(scratch, {.simargs = v.simargs, .settings = settingswith(v.settings), .input = systemtext(v.input)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(wiretext(r.wire), v.wire);
    std::string ang = "360";
    for (const std::string& setting : v.settings) {
        if (setting.rfind("ANGLES", 0) == 0) ang = "180";
    }
    EXPECT_EQ(r.out, transcript(portof(r.out), v.connect, v.file, ang));
    const std::string file = scratch.read(v.path);
    const std::vector<std::string> got = lines(file);
    ASSERT_EQ(got.size(), 27u) << file;
    for (const auto& [line, text] : v.filelines) {
        EXPECT_EQ(got[static_cast<std::size_t>(line - 1)], systemtext(text)) << "line " << line;
    }
    if (v.maxrssmib > 0) {
        EXPECT_LT(r.maxrsskib, v.maxrssmib * 1024);
        RecordProperty("maxrsskib", std::to_string(r.maxrsskib));
    }
    if (v.sameasgolden) {
        const std::vector<std::string> golden = lines(readfile(EXPECTED_DIR "/yagi5.PLP"));
        for (int i = 0; i < 14; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], golden[static_cast<std::size_t>(i)]) << "line " << i + 1;
    }
}

std::string wirefor(const std::string& mode, const std::string& sweep) {
    return (mode.empty() ? "" : mode + "\r\n") + sweep +
           "\r\nrbw 10\r\ntrace\r\ncalc\r\nsweeptime 0.5\r\nsweeptime 1\r\nresume\r\npause\r\ndata 2\r\n";
}

const Variant variants[] = {
    {"UltraSendsNoModeCommand", {}, {"ULTRA = True"}, "1296\nyagi5\n\nMy Yagi\n5\nh\n",
     wirefor("", "sweep cw 1296M 12"), "", "yagi5.PLP", "yagi5.PLP", {}, true},
    {"LowerCaseTrueIsNotUltra", {}, {"ULTRA = true"}, typical, typicalwire, "Connect to LOW input\n", "yagi5.PLP",
     "yagi5.PLP", {}, true},
    {"ExactlyThreeHundredIsLow", {}, {}, "300\nyagi5\n\nMy Yagi\n5\nh\n", wirefor("mode low input", "sweep cw 300M 12"),
     "Connect to LOW input\n", "yagi5.PLP", "yagi5.PLP", {}, true},
    {"AboveThreeHundredIsHighAndBlanksAreNotSent", {}, {}, " 300.001 \nyagi5\n\nMy Yagi\n5\nh\n",
     wirefor("mode high input", "sweep cw 300.001M 12"), "Connect to HIGH input\n", "yagi5.PLP", "yagi5.PLP", {},
     true},
    // Without an echo, the line that "data 2" costs is its first level: one more is sent to make up.
    {"AnalyserThatNeverEchoes", {"--no-echo", "--levels", "13"}, {}, typical, typicalwire, "Connect to LOW input\n",
     "yagi5.PLP", "yagi5.PLP", {}, false},
    {"ExtraReplyLinesJunkAndBadBytesAmongTheLevels", {"--extra-lines", "2", "--junk", "--bad-utf8"}, {}, typical,
     typicalwire, "Connect to LOW input\n", "yagi5.PLP", "yagi5.PLP", {}, true},
    // An analyser that sends no prompt: exactly POINTS levels are taken, the rest stays unread.
    {"MoreLevelsThanAskedFor", {"--levels", "40", "--no-prompt"}, {}, typical, promptlesswire, "Connect to LOW input\n", "yagi5.PLP",
     "yagi5.PLP", {}, true},
    {"HalfCircleScan", {}, {"ANGLES =  180 "}, typical, typicalwire, "Connect to LOW input\n", "yagi5.PLP",
     "yagi5.PLP", {{16, "180"}, {27, "\"180 plot\""}}, true},
    {"EmptyFileNameAndAnswers", {}, {}, "145\n\n\n\n\n\n", typicalwire, "Connect to LOW input\n", ".PLP", ".PLP",
     {{20, ""}, {25, "\"         \""}, {26, "\"Vertical\""}, {27, "\"Not 180 plot\""}}, true},
    {"AnswersKeptAsTyped", {}, {}, "145\nyagi5\n\n  Quad f\xc3\xbcr 2m  \n123456789012\nH \n", typicalwire,
     "Connect to LOW input\n", "yagi5.PLP", "yagi5.PLP",
     {{20, "  Quad f\xc3\xbcr 2m  "}, {25, "\"123456789012\""}, {26, "\"Vertical\""}}, true},
    // 30 s of bytes without a line end at full speed before the levels: passed over, memory bounded.
    {"ThirtySecondFloodWithoutLineEnds", {"--flood", "30"}, {}, typical, typicalwire, "Connect to LOW input\n",
     "yagi5.PLP", "yagi5.PLP", {}, true, 64},
    {"PathPrefixIsGluedToTheName", {}, {"PATH = plots/", "MYCALL = DL1ABC/p", "NORM = -30"}, typical, typicalwire,
     "Connect to LOW input\n", "yagi5.PLP", "plots/yagi5.PLP", {{23, "DL1ABC/p"}}, false},
};

INSTANTIATE_TEST_SUITE_P(E2E, Runs, ::testing::ValuesIn(variants),
                         [](const auto& param) { return std::string(param.param.name); });

// Runs that fail: the message goes to stderr, the exit status is not 0, and nothing more appears on
// the console after the point of failure.
struct Failure {
    const char* name;
    std::vector<std::string> simargs;
    std::vector<std::string> settings;
    bool nosettings;
    std::string input;
    std::string outends;     // the console output ends with this (the whole of it when it starts with the banner)
    std::string errhas;      // the error message holds this
    std::string wire;        // every command received
    // The program ends `wait` seconds (its own waits and time-outs) after this event: "wire:" and a command the
    // analyser received, a text shown on the console, or nothing for the start of the process.
    std::string from;
    double wait;
    bool unprivileged = false;  // run as an ordinary user (a folder root could write anyway)
    long filesizelimit = -1;
    bool lockedfolder = false;  // a folder "locked" that the user may not write
    // The readings saved in this recovery plot file (its antenna name line holds `recoveredname`).
    std::string recovered = "";
    std::string recoveredname = "";
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class Failures : public ::testing::TestWithParam<Failure> {};

TEST_P(Failures, EndAtTheirStepWithAClearMessage) {
    const Failure& f = GetParam();
    if (underwine() && (f.unprivileged || f.filesizelimit >= 0)) {
        GTEST_SKIP() << "Wine runs only as the owner of its prefix and has its own file-size handling";
    }
    Scratch scratch;
    scratch.write("old.PLP", "older file\r\n");
    if (f.lockedfolder) ::mkdir(scratch.path("locked").c_str(), 0555);
    // A port name that names nothing, in the platform's own form.
    auto noport = [](std::string text) {
        for (std::size_t a; (a = text.find("@NOPORT@")) != std::string::npos;) {
            text.replace(a, 8, underwine() ? "COM251" : "/dev/no-such-analyser");
        }
        return text;
    };
    const RunResult r = runscan(scratch, {.simargs = f.simargs,
                                          .settings = noport(settingswith(f.settings)),
                                          .writesettings = !f.nosettings,
                                          .input = f.input,
                                          .unprivileged = f.unprivileged,
                                          .filesizelimit = f.filesizelimit});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(noport(f.errhas)), std::string::npos) << r.err;
    const std::string out = r.out;
    if (f.outends.rfind(banner, 0) == 0 || f.outends.empty()) {
        std::string want = noport(f.outends);
        for (std::size_t a; (a = want.find("@PORT@")) != std::string::npos;) want.replace(a, 6, portof(out));
        EXPECT_EQ(out, want);
    } else {
        ASSERT_GE(out.size(), f.outends.size()) << out;
        EXPECT_EQ(out.substr(out.size() - f.outends.size()), f.outends);
    }
    EXPECT_EQ(wiretext(r.wire), f.wire);
    double from = r.started;
    double jitter = 0;
    if (f.from.rfind("wire:", 0) == 0) {
        from = receivedat(r, f.from.substr(5));
        jitter = stampjitter;
    } else if (!f.from.empty()) {
        from = shownat(r, f.from);
    }
    expectwithin(f.wait > 0 ? "program wait" : "at once", r.ended - from, f.wait - jitter,
                 f.wait + (f.wait > 0 ? waitover() : atonce()), f.name);
    // No plot file, no temporary file, and the older file untouched.
    std::vector<std::string> expected = {"Skellarith.config", "old.PLP"};
    if (f.nosettings) expected = {"old.PLP"};
    if (f.lockedfolder) {
        expected.push_back("locked");
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path("locked")));
    }
    if (!f.recovered.empty()) {
        expected.push_back(f.recovered);
        EXPECT_NE(r.err.find("; the readings are saved in " + f.recovered), std::string::npos) << r.err;
        const std::vector<std::string> file = lines(scratch.read(f.recovered));
        ASSERT_EQ(file.size(), 27u);
        EXPECT_EQ(file[0], "11");
        EXPECT_EQ(file[19], f.recoveredname);
        EXPECT_EQ(file[22], "G4XYZ");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scratch.files(), expected);
    EXPECT_EQ(scratch.read("old.PLP"), "older file\r\n");
}

const std::string uptoscan = "mode low input\r\nsweep cw 145M 12\r\nrbw 10\r\ntrace\r\ncalc\r\nsweeptime 0.5\r\nsweeptime 1\r\n";
const std::string heading = banner + "Listening for TSA on port @PORT@\n";

const Failure failures[] = {
    {"NoSettingsFile", {}, {}, true, typical, "", "Skellarith.config is not in this folder", "", "", 0},
    {"MalformedSettings", {}, {"NORM = 9 9"}, false, typical, "", "key NORM in section [TSA] is not a valid whole number",
     "", "", 0},
    {"PortThatDoesNotExist", {}, {"TSAPORT = @NOPORT@"}, false, typical,
     banner + "Listening for TSA on port @NOPORT@\n", "cannot open port @NOPORT@", "", "Listening for TSA on port", 0},
    {"FrequencyNotANumber", {}, {}, false, "145 MHz\nyagi5\n\nMy Yagi\n5\nh\n",
     "Enter operating frequency in MHz? ", "\"145 MHz\" is not a number", "", "Enter operating frequency in MHz? ", 0},
    {"FrequencyNotANumberOnTheUltra", {}, {"ULTRA = True"}, false, "abc\nyagi5\n\nMy Yagi\n5\nh\n",
     "Enter operating frequency in MHz? ", "\"abc\" is not a number", "", "Enter operating frequency in MHz? ", 0},
    // A scan time the operator's own timing cannot keep stops the program before the first question.
    {"ScanTimeNotAWholeNumber", {}, {"TROT = 1.5"}, false, typical, "",
     "antscan: Skellarith.config: the scan time TROT \"1.5\" in section [TSA] is not a whole number of seconds\n", "", "",
     0},
    {"ScanTimeWithAComment", {}, {"TROT = 60 ; s"}, false, typical, "",
     "antscan: Skellarith.config: the scan time TROT \"60 ; s\" in section [TSA] is not a whole number of seconds\n",
     "", "", 0},
    {"InputEndsAtFrequency", {}, {}, false, "", "Enter operating frequency in MHz? ", "console input ended", "", "Enter operating frequency in MHz? ", 0},
    {"InputEndsAtFileName", {}, {}, false, "145\n", "Enter filename to save? ", "console input ended", uptoscan, "wire:sweeptime 0.5", 2},
    {"InputEndsAtGoAhead", {}, {}, false, "145\nyagi5\n", "press <ENTER> to commence scan ", "console input ended",
     uptoscan, "wire:sweeptime 0.5", 2},
    // Once the readings are in, the end of input keeps them in a recovery file beside the target.
    {"InputEndsAtAntennaName", {}, {}, false, "145\nold\n\n", "Read all 12 values\nName of antenna? ",
     "console input ended", typicalwire, "wire:resume", 1, false, -1, false, "old-recovered.PLP", ""},
    {"InputEndsAtElements", {}, {}, false, "145\nold\n\nMy Yagi\n", "Name of antenna? How many elements? ",
     "console input ended", typicalwire, "wire:resume", 1, false, -1, false, "old-recovered.PLP", "My Yagi"},
    {"InputEndsAtPolarisation", {}, {}, false, "145\nold\n\nMy Yagi\n5\n", "What polarisation (H or V)? ",
     "console input ended", typicalwire, "wire:resume", 1, false, -1, false, "old-recovered.PLP", "My Yagi"},
    // A plot file that cannot be created is found when the name is typed, before the scan: every
    // name typed is refused with the reason, and the input then ends at the file name.
    {"PathThatNamesNoFolder", {}, {"PATH = no-such-folder/"}, false, "145\nyagi5\n",
     "PATH in section [POLPLT] is \"no-such-folder/\"; enter another file name\nEnter filename to save? ",
     "console input ended at the prompt \"Enter filename to save? \"", uptoscan, "Enter filename to save? ", 0},
    {"AnalyserUnpluggedDuringCapture", {"--disconnect-after", "5"}, {}, false, typical,
     "commence scan Running scan\n", "no longer reachable", typicalwire, "wire:resume", 1},
    {"AnalyserSendsTooFewLevels", {"--levels", "7", "--no-prompt"}, {}, false, typical, "commence scan Running scan\n",
     "7 of 12 readings", promptlesswire, "wire:data 2", 5},
    {"SilentAnalyser", {"--silent"}, {}, false, typical, "commence scan Running scan\n", "0 of 12 readings",
     promptlesswire, "wire:data 2", 5.1},
    {"AnalyserGoneDuringSetUp", {"--disconnect-on", "rbw 10"}, {}, false, typical,
     "Enter operating frequency in MHz? Connect to LOW input\n", "no longer reachable",
     "mode low input\r\nsweep cw 145M 12\r\nrbw 10\r\n", "wire:rbw 10", 0},
    // Pulled out 0.3 s into a scan of 10 s: reported then, not when the scan time is over.
    {"AnalyserGoneDuringScanWait", {"--disconnect-on", "resume", "--disconnect-delay", "0.3"}, {"TROT = 10"}, false,
     typical, "commence scan Running scan\n", "no longer reachable",
     "mode low input\r\nsweep cw 145M 12\r\nrbw 10\r\ntrace\r\ncalc\r\nsweeptime 0.5\r\nsweeptime 10\r\nresume\r\n",
     "wire:resume", 0.3},
    {"AnalyserSendsRandomBytes", {"--random-bytes", "20000", "--seed", "3"}, {}, false, typical,
     "commence scan Running scan\n", "readings; no plot file was written", typicalwire, "wire:data 2", 5},
    {"FolderTheUserMayNotWrite", {}, {"PATH = locked/"}, false, "145\nyagi5\n",
     "cannot create the plot file locked/yagi5.PLP: Permission denied; PATH in section [POLPLT] is \"locked/\"; enter "
     "another file name\nEnter filename to save? ",
     "console input ended", uptoscan, "Enter filename to save? ", 0, true, -1, true},
    // The limit leaves room for the console transcript (a file here) but not for 100 readings.
    {"FileSizeLimitReachedWhileWriting", {}, {"POINTS = 100"}, false, "145\nold\n\nMy Yagi\n5\nh\n",
     "Read all 100 values\n", "cannot write the plot file old.PLP: File too large; the readings could not be saved anywhere else either",
     "mode low input\r\nsweep cw 145M 100\r\nrbw 10\r\ntrace\r\ncalc\r\nsweeptime 0.5\r\nsweeptime 1\r\nresume\r\npause\r\ndata 2\r\n", "wire:resume", 1, false, 1000},
};

// The name is checked when it is typed: a name whose plot file cannot be created is refused with
// the reason before the scan, and the next name is taken.
TEST(WholeRun, AFileNameThatCannotBeCreatedIsAskedAgainBeforeTheScan) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.settings = settingswith(),
                                          .input = "145\nno-such-folder/yagi5\nyagi5\n\nMy Yagi\n5\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Enter filename to save? cannot create the plot file no-such-folder/yagi5.PLP: "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("; PATH in section [POLPLT] is \"\"; enter another file name\nEnter filename to save? Ready: "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(lines(scratch.read("yagi5.PLP")).size(), 27u);
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"Skellarith.config", "yagi5.PLP"}));
}

// --help and --version answer as every installed command does; any other argument is refused with
// the usage line, before anything else happens.
TEST(CommandLine, HelpVersionAndAnythingElse) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--version"}, 0, "antscan " ANTSCAN_VERSION_TEXT "\n", ""},
        {{"--help"}, 0, "usage: antscan [--help | --version]\n", ""},
        {{"yagi5"}, 2, "", "antscan: \"yagi5\" is not an argument antscan takes; usage: antscan [--help | --version]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        Scratch scratch;
        const RunResult r = runscan(scratch, {.settings = settingswith(), .input = "145\n", .args = c.args});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(wiretext(r.wire), "");
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, Failures, ::testing::ValuesIn(failures),
                         [](const auto& param) { return std::string(param.param.name); });

// The interrupt key at each prompt and during each wait: the program ends at once, leaves no
// temporary file and no changed plot file, and the port is free for the next run straight away.
struct Interrupt {
    const char* name;
    std::vector<std::string> simargs;
    std::vector<std::string> settings;
    std::string input;
    std::string at;       // pressed once the console output ends with this ...
    double delay;         // ... and this many seconds have passed
    bool saved;           // the plot file was complete before the key was pressed
};

void PrintTo(const Interrupt& i, std::ostream* os) { *os << i.name; }

class Interrupts : public ::testing::TestWithParam<Interrupt> {};

TEST_P(Interrupts, EndAtOnceAndLeaveNothingBehind) {
    const Interrupt& i = GetParam();
    Scratch scratch;
    scratch.write("old.PLP", "older file\r\n");
    const RunResult r = runscan(scratch, {.simargs = i.simargs,
                                          .settings = settingswith(i.settings),
                                          .input = i.input,
                                          .interruptat = i.at,
                                          .interruptdelay = i.delay,
                                          .followup = "x\n"});
    EXPECT_NE(r.status, 0);
    if (!underwine()) {
        EXPECT_EQ(r.status, 128 + SIGINT);
    }
    expectwithin("interrupt", std::chrono::duration<double>(r.endedafter - r.interruptedat).count(), 0.0,
                 underwine() ? 1.5 : atonce() / 2, i.name);
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), i.at.size())), i.at) << "nothing after the key";
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"Skellarith.config", "old.PLP"}));
    if (i.saved) {
        EXPECT_EQ(lines(scratch.read("old.PLP")).size(), 27u);
    } else {
        EXPECT_EQ(scratch.read("old.PLP"), "older file\r\n");
    }
    // The next run opens the port at once and gets as far as checking the frequency.
    EXPECT_NE(r.followupstatus, 0);
    EXPECT_NE(r.followuperr.find("\"x\" is not a number"), std::string::npos) << r.followuperr;
}

const std::string toplot = "145\nold\n\n";

const Interrupt interrupts[] = {
    {"AtFrequency", {}, {}, "", "Enter operating frequency in MHz? ", 0.2, false},
    {"DuringSetUpWait", {}, {}, "145\n", "Connect to LOW input\n", 0.8, false},
    {"AtFileName", {}, {}, "145\n", "Enter filename to save? ", 0.2, false},
    {"AtGoAhead", {}, {}, "145\nold\n", "commence scan ", 0.2, false},
    {"DuringScanWait", {}, {"TROT = 3"}, toplot, "Running scan\n", 1.0, false},
    {"DuringCapture", {"--data-delay", "3"}, {}, toplot, "Running scan\n", 2.0, false},
    {"AtAntennaName", {}, {}, toplot, "Name of antenna? ", 0.2, false},
    {"AtElements", {}, {}, toplot + "My Yagi\n", "How many elements? ", 0.2, false},
    {"AtPolarisation", {}, {}, toplot + "My Yagi\n5\n", "What polarisation (H or V)? ", 0.2, false},
    {"DuringClosingWait", {}, {}, toplot + "My Yagi\n5\nh\n", "Saved data to file old.PLP\n", 1.0, true},
};

INSTANTIATE_TEST_SUITE_P(E2E, Interrupts, ::testing::ValuesIn(interrupts),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace antscan::e2e

namespace antscan::e2e {
namespace {

// Well-formed XML, as far as a picture needs: every tag closed in order, no stray "<" or "&".
bool wellformed(const std::string& xml) {
    std::vector<std::string> open;
    std::size_t pos = 0;
    while ((pos = xml.find_first_of("<&", pos)) != std::string::npos) {
        if (xml[pos] == '&') {
            const std::size_t semi = xml.find(';', pos);
            const std::string entity = xml.substr(pos, semi == std::string::npos ? 0 : semi - pos + 1);
            if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;") return false;
            pos = semi;
            continue;
        }
        const std::size_t end = xml.find('>', pos);
        if (end == std::string::npos) return false;
        const std::string tag = xml.substr(pos + 1, end - pos - 1);
        if (tag.empty() || tag.find('<') != std::string::npos) return false;
        if (tag[0] == '?') {
            if (pos != 0 || tag.back() != '?') return false;
        } else if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
        } else if (tag.back() != '/') {
            open.push_back(tag.substr(0, tag.find_first_of(" \n")));
        }
        pos = end + 1;
    }
    return open.empty() && xml.find("<svg") != std::string::npos;
}

TEST(PlotViewer, DrawsTheFileOfASimulatorRun) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.settings = settingswith({"POINTS = 450"}),
                                          .input = systemtext("145\nyagi5\n\nQuad <f\xc3\xbcr> 2m & more\n5\nh\n")});
    ASSERT_EQ(r.status, 0) << r.err;

    const RunResult view = runplpview(scratch, {"yagi5.PLP"});
    ASSERT_EQ(view.status, 0) << view.err;
    const std::string svg = scratch.read("yagi5.svg");
    EXPECT_TRUE(wellformed(svg)) << svg.substr(0, 400);
    // The trace: one closed line through all 450 readings.
    const std::size_t trace = svg.find("<path id=\"trace\" d=\"M");
    ASSERT_NE(trace, std::string::npos);
    const std::string d = svg.substr(trace, svg.find('"', trace + 20) - trace);
    EXPECT_EQ(std::count(d.begin(), d.end(), 'L'), 449);
    EXPECT_NE(d.find(" Z"), std::string::npos);
    // Five rings, twelve angle labels, the title block and the figures printed on the console.
    const std::size_t rings = svg.find("<g id=\"rings\"");
    ASSERT_NE(rings, std::string::npos);
    std::size_t circles = 0;
    for (std::size_t at = rings; (at = svg.find("<circle", at + 1)) < svg.find("</g>", rings);) ++circles;
    EXPECT_EQ(circles, 5u);
    for (const char* label : {">0\xc2\xb0<", ">90\xc2\xb0<", ">330\xc2\xb0<", ">-3 dB<", ">-30 dB<", ">-40 dB<",
                              "Quad &lt;f\xc3\xbcr&gt; 2m &amp; more", "Horizontal polarisation", "G4XYZ"}) {
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
    std::size_t lines = 0;
    for (std::size_t at = 0, next; (next = view.out.find('\n', at)) != std::string::npos; at = next + 1, ++lines) {
        const std::string line = view.out.substr(at, next - at);
        if (line.rfind("Wrote", 0) == 0) {
            EXPECT_EQ(line, "Wrote yagi5.svg");
        } else {
            EXPECT_NE(svg.find(">" + line + "<"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(lines, 5u) << view.out;
    // The simulator's antenna: main lobe at 0 degrees, a clear back lobe.
    EXPECT_NE(view.out.find("-3 dB beamwidth 5"), std::string::npos) << view.out;

    const RunResult csv = runplpview(scratch, {"--csv", "yagi5.PLP"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::string table = scratch.read("yagi5.csv");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 451);
    EXPECT_EQ(table.rfind("angle_deg,level_db\r\n0.000,", 0), 0u) << table.substr(0, 60);
    EXPECT_NE(table.find("\r\n360.000,"), std::string::npos);
}

TEST(PlotViewer, AFileNotInTheLayoutWritesNothing) {
    Scratch scratch;
    scratch.write("bad.PLP", "2\r\n1000.0\r\nabc\r\n");
    const RunResult view = runplpview(scratch, {"bad.PLP"});
    EXPECT_EQ(view.status, 1);
    EXPECT_NE(view.err.find("bad.PLP"), std::string::npos) << view.err;
    EXPECT_EQ(view.out, "");
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"bad.PLP"});
}

}  // namespace
}  // namespace antscan::e2e

namespace antscan::e2e {
namespace {

// A plot file in antscan's layout: a cardioid-like pattern with its strongest reading `peak`.
std::string plotfile(double peak, int scan = 360, int n = 73) {
    std::string text = std::to_string(n - 1) + "\r\n";
    for (int i = 0; i < n; ++i) {
        const double a = scan * i / (n - 1.0) * std::acos(-1.0) / 180;
        char value[64];
        std::snprintf(value, sizeof value, "%.17g", peak * (0.55 + 0.45 * std::cos(a)) * (0.55 + 0.45 * std::cos(a)));
        text += std::string(value) + "\r\n";
    }
    text += std::to_string(n) + "\r\n0\r\n" + (scan == 180 ? "180" : "0") +
            "\r\n0\r\n0\r\n0\r\nTest antenna\r\n0\r\nV3.2.8\r\nG4XYZ\r\n15/12/26 10:00:00\r\n\"        5\"\r\n"
            "\"Horizontal\"\r\n" + (scan == 180 ? "\"180 plot\"" : "\"Not 180 plot\"") + "\r\n";
    return text;
}

TEST(PlotViewer, ComparesAntennasOnOneScale) {
    Scratch scratch;
    scratch.write("dipole.PLP", plotfile(150));
    scratch.write("yagi.PLP", plotfile(150 * std::pow(10.0, 7.9 / 20)));
    scratch.write("half.PLP", plotfile(400, 180, 37));
    scratch.write("own.PLP", plotfile(1000));
    const RunResult view =
        runplpview(scratch, {"--common", "--reference-gain", "2.15", "dipole.PLP", "yagi.PLP", "half.PLP", "own.PLP"});
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_NE(view.out.find("yagi.PLP: +7.9 dB against dipole.PLP (estimated gain 10.1 dBi)\n"), std::string::npos) << view.out;
    EXPECT_NE(view.out.find("own.PLP cannot be compared on one scale"), std::string::npos) << view.out;
    EXPECT_NE(view.out.find("Wrote dipole-compare.svg\n"), std::string::npos) << view.out;
    const std::string svg = scratch.read("dipole-compare.svg");
    EXPECT_TRUE(wellformed(svg)) << svg.substr(0, 300);
    std::size_t paths = 0;
    for (std::size_t at = 0; (at = svg.find("<path id=\"trace-", at)) != std::string::npos; ++at) ++paths;
    EXPECT_EQ(paths, 4u);

    const RunResult csv = runplpview(scratch, {"--csv", "-o", "both.csv", "dipole.PLP", "half.PLP"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::string table = scratch.read("both.csv");
    EXPECT_EQ(table.rfind("angle_deg,dipole.PLP,half.PLP\r\n0.000,0.000,0.000\r\n", 0), 0u) << table.substr(0, 80);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 74);
}

TEST(PlotViewer, ComparisonErrorsWriteNothing) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"more than eight files", {"a.PLP", "a.PLP", "a.PLP", "a.PLP", "a.PLP", "a.PLP", "a.PLP", "a.PLP", "a.PLP"},
         "at most 8 files can be compared; 9 were given"},
        {"a missing file", {"a.PLP", "missing.PLP"}, "cannot open missing.PLP"},
        // The reason in the system's own words.
        {"an output that cannot be written", {"-o", "no-such-folder/out.svg", "a.PLP", "a.PLP"},
         underwine() ? "plpview: cannot create the picture no-such-folder/out.svg: Path not found\n"
                     : "plpview: cannot create the picture no-such-folder/out.svg: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        scratch.write("a.PLP", plotfile(300));
        const RunResult view = runplpview(scratch, c.args);
        EXPECT_EQ(view.status, 1);
        EXPECT_EQ(std::count(view.err.begin(), view.err.end(), '\n'), 1) << view.err;
        EXPECT_NE(view.err.find(c.says), std::string::npos) << view.err;
        EXPECT_EQ(scratch.files(), std::vector<std::string>{"a.PLP"});
    }
}

}  // namespace
}  // namespace antscan::e2e
