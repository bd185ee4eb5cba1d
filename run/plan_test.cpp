// A plan of cuts through the fakes: its order, what a failed cut keeps, the session's scale, a
// resumed plan and the noise step, each in milliseconds.
#include "run/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plotfile/sessionfile.h"
#include "rotator/cutplan.h"
#include "rotator/turnplan.h"
#include "run/cutfilename.h"
#include "run/fakeseams.h"
#include "tests/filetext.h"

namespace antscan {
namespace {

using namespace antscan::testing;

constexpr std::int64_t points = 5;

// A folder of its own for each test's files.
struct Folder {
    std::filesystem::path path;
    Folder() {
        path = std::filesystem::temp_directory_path() /
               ("antscan-plan-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string prefix() const { return path.string() + "/"; }
};

std::string readfile(const std::string& name) { return testing::filetext(name); }

// Two azimuth cuts, at elevations 0 and 30, of a 360-degree turn from START = 0 in 10 s.
struct Plan {
    Folder folder;
    ScanSettings settings;
    SessionStart start;
    FakeTime time;
    FakeAnalyser analyser{time};
    FakeTurner turner{time};
    FakeOperator op;

    explicit Plan(std::int64_t Nlevel = 99) {
        settings.TSAPORT = "fake";
        settings.Npoints = points;
        settings.Nlevel = Nlevel;
        settings.Ang = "360";
        settings.Trot = "10";
        settings.trotseconds = 10;
        settings.Mycall = "G0ABC";
        settings.Path = folder.prefix();
        RotatorSettings r;
        r.start = 0;
        r.angle = 360;
        r.seconds = 10;
        r.elevations = {0, 30};
        r.verticalseconds = 10;
        r.verticaltrot = "10";
        settings.rotator = r;
        start.frequency = "145";
        start.testname = "yagi";
        start.rotatorname = "fake";
        start.range.minaz = -180;
        start.range.maxaz = 540;
        start.range.minel = 0;
        start.range.maxel = 90;
        start.range.known = true;
        start.turn = planturn(start.range, 0, 360, 0);
        start.cuts = plancuts({"", r.elevations, false}, start.range, start.turn, 0, 360, {0, 0});
        turner.at = {0, 0};
        analyser.sweeptime = "10";  // as the set-up left it
    }
    void readings(std::vector<double> mv) {
        for (const double v : mv) analyser.sweeps.push_back(std::vector<double>(points, v));
    }
    std::string file(std::size_t k) const {
        return settings.Path + cutfilename(start.cuts, start.cuts.cuts[k], start.testname);
    }
    std::string sessionfile() const { return sessionfilename(settings.Path, start.testname); }
    // The session file's values column of one cut.
    std::vector<std::string> values(std::size_t k) const {
        const SessionFile f = parsesessionfile(readfile(sessionfile()), "the session file");
        std::vector<std::string> v;
        for (const auto& row : f.rows) {
            if (row[SessionColumn::cut] == std::to_string(k + 1)) v.push_back(row[SessionColumn::value]);
        }
        return v;
    }
    void run() { runsession(analyser, turner, op, settings, start); }
};

TEST(Plan, MeasuresTheCutsInOrderAndAsksOnceAfterTheFirst) {
    Plan p;
    p.readings({10, 20});
    p.op.answers = {"", "yagi5", "5", "H"};
    p.run();
    EXPECT_EQ(p.op.questions, (std::vector<std::string>{"Ready: press <ENTER> to start the 2 cuts of the plan ",
                                                        "Name of antenna? ", "How many elements? ",
                                                        "What polarisation (H or V)? "}));
    // The analyser sweeps twice at the sweep time it was left at; each sweep read back at once.
    EXPECT_EQ(p.analyser.sent,
              (std::vector<std::string>{"resume", "pause", "data 2", "resume", "pause", "data 2"}));
    // The move to the second cut goes out before its questions, and is waited for after them.
    const std::vector<std::string>& log = p.turner.log;
    const auto at = [&](const std::string& what) { return std::find(log.begin(), log.end(), what) - log.begin(); };
    ASSERT_LT(at("stop"), static_cast<long>(log.size()));
    EXPECT_LT(at("stop"), at("set " + FakeTurner::where(p.start.cuts.cuts[1].geometry.sweeps.front().approach)));
    EXPECT_EQ(std::count(log.begin(), log.end(), "stop"), 2);
    EXPECT_NE(p.op.transcript.find("Running cut 1 of 2: " + cutlabel(p.start.cuts.cuts[0]) + "\n"), std::string::npos);
    EXPECT_NE(p.op.transcript.find("Running cut 2 of 2: " + cutlabel(p.start.cuts.cuts[1]) + "\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(p.file(0)));
    EXPECT_TRUE(std::filesystem::exists(p.file(1)));
    EXPECT_EQ(p.op.lastnote, "");  // nothing left to say on an interrupt once the plan is done
}

// On the session's scale (NORM 99), a stronger later cut puts the earlier ones on its scale:
// 10 mV against 20 mV is 500 of 1000.
TEST(Plan, AStrongerCutRescalesTheEarlierOnes) {
    Plan p;
    p.readings({10, 20});
    p.op.answers = {"", "yagi5", "5", "H"};
    p.run();
    EXPECT_NE(p.op.transcript.find("Cut 2 of 2 is the strongest yet: the earlier cuts' files are rewritten on the "
                                   "session's scale\n"),
              std::string::npos);
    EXPECT_EQ(p.values(0), std::vector<std::string>(points, "500.0"));
    EXPECT_EQ(p.values(1), std::vector<std::string>(points, "1000.0"));
    EXPECT_NE(readfile(p.file(0)).find("\n500.0\r\n"), std::string::npos) << readfile(p.file(0));
    EXPECT_EQ(readfile(p.file(0)).find("\n1000.0\r\n"), std::string::npos);
}

TEST(Plan, AFailedCutKeepsTheEarlierOnes) {
    Plan p;
    p.readings({10});
    p.analyser.silentat = 1;
    p.op.answers = {"", "yagi5", "5", "H"};
    try {
        p.run();
        FAIL() << "the plan must fail";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "the analyser on port fake fell silent after sending 0 of 5 readings; cut 2 (" +
                      cutlabel(p.start.cuts.cuts[1]) + ") was not saved; cut 1 (" + cutlabel(p.start.cuts.cuts[0]) +
                      ") is kept in " + p.file(0) + " and " + p.sessionfile());
    }
    EXPECT_TRUE(std::filesystem::exists(p.file(0)));
    EXPECT_FALSE(std::filesystem::exists(p.file(1)));
    EXPECT_EQ(p.values(0), std::vector<std::string>(points, "1000.0"));
    EXPECT_EQ(p.op.lastnote, "");  // the error says it: the interrupt key has nothing to add
}

TEST(Plan, AResumedPlanGoesOnFromTheKeptCut) {
    Plan p;
    KeptCut kept;
    kept.valLin.assign(points, 10);
    kept.azimuth = {0, 90, 180, 270, 360};
    kept.elevation.assign(points, 0);
    kept.values.assign(points, 1000);
    kept.stamp = "16/12/26 03:10:00";
    kept.onfile = true;
    kept.kind = "azimuth";
    p.start.kept.cuts = {kept};
    p.start.kept.antenna = "yagi5";
    p.start.kept.elements = "5";
    p.start.kept.polarisation = "H";
    p.start.kept.parts = {{0, "16/12/26 03:10:00"}};
    p.readings({20});
    p.op.answers = {""};
    p.run();
    EXPECT_EQ(p.op.questions, std::vector<std::string>{"Ready: press <ENTER> to resume the plan at cut 2 of 2 "});
    EXPECT_EQ(p.analyser.sent, (std::vector<std::string>{"resume", "pause", "data 2"}));
    // The kept cut, weaker, is put on the new cut's scale in its file and in the session's.
    EXPECT_EQ(p.values(0), std::vector<std::string>(points, "500.0"));
    EXPECT_EQ(p.values(1), std::vector<std::string>(points, "1000.0"));
    EXPECT_NE(readfile(p.sessionfile()).find("measured: cut 1 from 16/12/26 03:10:00; cut 2 from "), std::string::npos)
        << readfile(p.sessionfile());
}

// With NOISEFLOOR, after the last cut: a sweep of 3 s with the source off, and its floor in the
// session file. 0.224 mV is -60 dBm; 20 mV is 39.0 dB above it (20 log10(20 / 224) + 60).
TEST(Plan, TheNoiseStepAfterTheLastCut) {
    Plan p;
    p.settings.noisefloor = true;
    p.readings({10, 20, 0.224});
    p.op.answers = {"", "yagi5", "5", "H", ""};
    p.run();
    EXPECT_EQ(p.op.questions.back(), "Switch the source off and press <ENTER> to measure the noise floor ");
    const std::vector<std::string> tail(p.analyser.sent.end() - 5, p.analyser.sent.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"data 2", "sweeptime 3", "resume", "pause", "data 2"}));
    EXPECT_NE(p.op.transcript.find("Read all 5 values\nNoise floor -60.0 dBm: the strongest reading is 39.0 dB above it\n"),
              std::string::npos)
        << p.op.transcript;
    const SessionFile f = parsesessionfile(readfile(p.sessionfile()), "the session file");
    ASSERT_NE(f.value("noise"), nullptr);
    EXPECT_EQ(*f.value("noise"), "-60.0");
}

// The vertical plane's sweeps run at TROT_VERTICAL: the analyser is told each time the kind of
// sweep changes, and only then.
TEST(Plan, EachKindOfSweepAtItsOwnTime) {
    Plan p;
    p.settings.rotator->elevations.clear();
    p.settings.rotator->vertical = true;
    p.settings.rotator->verticalseconds = 20;
    p.settings.rotator->verticaltrot = "20";
    p.start.range.maxel = 180;
    p.start.cuts = plancuts({"", {}, true}, p.start.range, p.start.turn, 0, 360, {0, 0});
    ASSERT_EQ(p.start.cuts.cuts.size(), 2u);
    std::vector<std::string> expected;
    std::string now = "10";
    for (const Cut& cut : p.start.cuts.cuts) {
        for (std::size_t i = 0; i < cut.geometry.sweeps.size(); ++i) {
            const std::string wanted = cut.kind == CutKind::vertical ? "20" : "10";
            if (wanted != now) expected.push_back("sweeptime " + wanted);
            now = wanted;
            expected.insert(expected.end(), {"resume", "pause", "data 2"});
            p.readings({10});
        }
    }
    p.op.answers = {"", "yagi5", "5", "H"};
    p.run();
    EXPECT_EQ(p.analyser.sent, expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "sweeptime 20"), 1);
    EXPECT_EQ(p.analyser.sweeptime, now);
}

}  // namespace
}  // namespace antscan
