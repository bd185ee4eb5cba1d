// A plan of cuts that stopped part way, taken up again by the next run under the same name: the
// real antscan against the analyser simulator and the stand-in rotator.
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

std::string plan(const std::vector<std::string>& tsa, const std::string& rotator = "ELEVATIONS = 0, 10, 20\n") {
    std::vector<std::string> change = {"POINTS = 290", "TROT = 5"};
    change.insert(change.end(), tsa.begin(), tsa.end());
    return settingswith(change) + "[ROTATOR]\nROTCTLD = 127.0.0.1:@ROTPORT@\n" + rotator;
}

struct SessionText {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

SessionText readsession(const std::string& text) {
    SessionText s;
    s.rows = sessionrows(text, s.header);
    return s;
}

std::vector<std::vector<std::string>> rowsofcut(const SessionText& s, int cut) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : s.rows) {
        if (std::atoi(row[0].c_str()) == cut) rows.push_back(row);
    }
    return rows;
}

std::string headerline(const SessionText& s, const std::string& key) {
    for (const std::string& line : s.header) {
        if (line.rfind("# " + key + ": ", 0) == 0) return line.substr(key.size() + 4);
    }
    return "<none>";
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

double strongest(const std::vector<std::string>& file) {
    double top = 0;
    for (std::size_t j = 1; j + 14 < file.size(); ++j) top = std::max(top, std::strtod(file[j].c_str(), nullptr));
    return top;
}

// Stopped by the interrupt key in cut 2, then resumed: cut 1 is kept as it was and not measured
// again, the antenna's answers come from the session, and the session ends as if run in one go.
TEST(Resume, APlanStoppedInCutTwoGoesOnFromIt) {
    Scratch scratch;
    const RunResult first = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                              .settings = plan({"NORM = -70"}),
                                              .input = "145\nyagi\n\nMy Yagi\n5\nh\n",
                                              .interruptat = "Running cut 2 of 3: elevation 10\n",
                                              .interruptdelay = 1.0,
                                              .rotator = {"--speed", "90"}});
    ASSERT_NE(first.status, 0);
    const std::string cut1 = scratch.read("yagi-el0.PLP");
    const SessionText before = readsession(scratch.read("yagi-session.csv"));
    ASSERT_EQ(before.rows.size(), 290u);
    EXPECT_EQ(headerline(before, "plan"),
              "POINTS 290; ANGLES 360; TROT 5; NORM -70; START 0; POLARISATIONS none; ELEVATIONS 0 10 20; "
              "VERTICAL False");
    EXPECT_EQ(headerline(before, "cuts"), "1 elevation 0; 2 elevation 10; 3 elevation 20");

    // The antenna left near the end of the turn: cut 2 turns back from there, not from 0.
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                          .settings = plan({"NORM = -70"}),
                                          .input = "145\nyagi\n\n\n",
                                          .rotator = {"--speed", "90", "--azimuth", "300"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Enter filename to save? yagi-session.csv holds cut 1 of this plan's 3: resume from cut 2? (Y/n) "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("The antenna is at 360.0 degrees, elevation 10.0, where cut 2 starts\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ready: press <ENTER> to resume the plan at cut 2 of 3 Running cut 2 of 3: elevation 10\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Running cut 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Name of antenna?"), std::string::npos) << r.out;
    // Two sweeps of 5 s, not three: cut 1 was not measured again.
    EXPECT_EQ(count(wiretext(r.wire), "resume\r\n"), 2u) << wiretext(r.wire);
    // Its time says so too: from the first sweep's start to the last one's end, less than three
    // sweeps of 5 s could take.
    double lastpause = 0;
    for (const Received& line : r.wire) {
        if (line.bytes == "pause\r\n") lastpause = line.t;
    }
    EXPECT_LT(lastpause - receivedat(r, "resume"), 3 * 5.0) << wiretext(r.wire);
    EXPECT_EQ(scratch.read("yagi-el0.PLP"), cut1);

    const SessionText after = readsession(scratch.read("yagi-session.csv"));
    ASSERT_EQ(after.rows.size(), 3 * 290u);
    EXPECT_EQ(rowsofcut(after, 1), before.rows);
    EXPECT_EQ(headerline(after, "antenna"), "My Yagi");
    EXPECT_EQ(headerline(after, "date"), headerline(before, "date"));
    const std::string measured = headerline(after, "measured");
    EXPECT_EQ(measured.rfind("cut 1 from " + headerline(before, "date") + "; cuts 2 to 3 from ", 0), 0u) << measured;
    for (const auto& [cut, file, elevation] : {std::tuple{2, "yagi-el10.PLP", 10.0}, std::tuple{3, "yagi-el20.PLP", 20.0}}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> plp = lines(scratch.read(file));
        ASSERT_EQ(plp.size(), 305u);
        EXPECT_EQ(plp[297], "My Yagi");
        EXPECT_EQ(plp[303], "\"Horizontal\"");
        const auto rows = rowsofcut(after, cut);
        ASSERT_EQ(rows.size(), 290u);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            // NORM -70: each value is its level against -70 dBm, and stands where the rotator was.
            EXPECT_EQ(rows[j][7], plp[j + 1]);
            EXPECT_NEAR(std::strtod(rows[j][4].c_str(), nullptr), elevation, 1.0);
            if (!rows[j][6].empty()) {
                EXPECT_NEAR(1000 * std::pow(10, (std::strtod(rows[j][6].c_str(), nullptr) + 70) / 20),
                            std::strtod(rows[j][7].c_str(), nullptr), 1e-9 * 1000);
            }
        }
    }
}

// Stopped in cut 3, whose antenna turns out stronger than in the kept cuts: with NORM 99 the kept
// cuts' files and rows go onto its scale, from the levels the session file kept.
TEST(Resume, AStrongerCutAfterTheResumeRescalesTheKeptOnes) {
    Scratch scratch;
    const RunResult first = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--turned-before", "9"},
                                              .settings = plan({"NORM = 99"}),
                                              .input = "145\nyagi\n\nMy Yagi\n5\nh\n",
                                              .interruptat = "Running cut 3 of 3: elevation 20\n",
                                              .interruptdelay = 1.0,
                                              .rotator = {"--speed", "90"}});
    ASSERT_NE(first.status, 0);
    const SessionText before = readsession(scratch.read("yagi-session.csv"));
    ASSERT_EQ(before.rows.size(), 2 * 290u);
    EXPECT_EQ(strongest(lines(scratch.read("yagi-el0.PLP"))), 1000.0);

    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                          .settings = plan({"NORM = 99"}),
                                          .input = "145\nyagi\ny\n\n",
                                          .rotator = {"--speed", "90"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Cut 3 of 3 is the strongest yet: the earlier cuts' files are rewritten on the session's scale\n"),
              std::string::npos)
        << r.out;
    const SessionText after = readsession(scratch.read("yagi-session.csv"));
    ASSERT_EQ(after.rows.size(), 3 * 290u);
    // The scale, found here from the levels: 1000 is the strongest reading of the whole session.
    double top = -1e9;
    for (const auto& row : after.rows) {
        if (!row[6].empty()) top = std::max(top, std::strtod(row[6].c_str(), nullptr));
    }
    for (const auto& [cut, file] : {std::pair{1, "yagi-el0.PLP"}, std::pair{2, "yagi-el10.PLP"}, std::pair{3, "yagi-el20.PLP"}}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> plp = lines(scratch.read(file));
        const auto rows = rowsofcut(after, cut);
        ASSERT_EQ(rows.size(), 290u);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            EXPECT_EQ(rows[j][7], plp[j + 1]);
            if (rows[j][6].empty()) continue;
            const double expected = 1000 * std::pow(10, (std::strtod(rows[j][6].c_str(), nullptr) - top) / 20);
            EXPECT_NEAR(std::strtod(rows[j][7].c_str(), nullptr), expected, 1e-9 * 1000);
        }
        // The kept cuts' levels are those they were measured with.
        if (cut < 3) {
            const auto was = rowsofcut(before, cut);
            for (std::size_t j = 0; j < rows.size(); ++j) EXPECT_EQ(rows[j][6], was[j][6]);
        }
    }
    EXPECT_LT(strongest(lines(scratch.read("yagi-el0.PLP"))), 100.0);
    EXPECT_EQ(strongest(lines(scratch.read("yagi-el20.PLP"))), 1000.0);
}

// A session under the name typed that is not to be resumed: another name is asked, and the
// session's files stay as they are.
TEST(Resume, ASessionNotResumedIsNeverOverwritten) {
    // Cut 1 of a plan of 2, kept by an interrupted run.
    Scratch made;
    const RunResult first = runscan(made, {.simargs = {"--model", "basic", "--noise", "0"},
                                           .settings = plan({"NORM = -70"}, "ELEVATIONS = 0, 10\n"),
                                           .input = "145\nyagi\n\nMy Yagi\n5\nh\n",
                                           .interruptat = "Running cut 2 of 2: elevation 10\n",
                                           .interruptdelay = 0.5,
                                           .rotator = {"--speed", "90"}});
    ASSERT_NE(first.status, 0);
    const std::string session = made.read("yagi-session.csv"), plp = made.read("yagi-el0.PLP");
    // The same rows again as cut 2: the whole plan.
    std::string whole = session;
    for (const std::string& line : lines(session)) {
        if (line.rfind("1,", 0) == 0) whole += "2," + line.substr(2) + "\r\n";
    }
    // The session cut short at a line end, in the middle of cut 1.
    const std::string cutshort = session.substr(0, session.find("\r\n1,", session.find("\r\n1,") + 100 * 30) + 2);
    const struct {
        const char* name;
        std::string session;
        std::string settings;
        std::string input;
        std::string says;
    } cases[] = {
        {"the operator says no", session, plan({"NORM = -70"}, "ELEVATIONS = 0, 10\n"), "145\nyagi\nn\n",
         "yagi-session.csv holds cut 1 of this plan's 2: resume from cut 2? (Y/n) The session is kept as it is; enter "
         "another file name\nEnter filename to save? "},
        {"another scan time and frequency", session, plan({"NORM = -70", "TROT = 6"}, "ELEVATIONS = 0, 10\n"), "146\nyagi\n",
         "yagi-session.csv holds a session of another plan (the frequency 145 MHz, not 146 MHz; TROT 5, not 6); enter "
         "another file name\nEnter filename to save? "},
        {"other elevations", session, plan({"NORM = -70"}, "ELEVATIONS = 0, 20\n"), "145\nyagi\n",
         "yagi-session.csv holds a session of another plan (ELEVATIONS 0 10, not 0 20); enter another file name\n"},
        {"the whole plan measured", whole, plan({"NORM = -70"}, "ELEVATIONS = 0, 10\n"), "145\nyagi\n",
         "yagi-session.csv holds the whole plan of 2 cuts; enter another file name\n"},
        {"a single cut with NOISEFLOOR under the plan's name", session,
         [] {
             std::string single = settingswith({"POINTS = 290", "TROT = 5", "NORM = -70"});
             return single.insert(single.find("[TSA]\n") + 6, "NOISEFLOOR = True\n");
         }(),
         "145\nyagi\n",
         "yagi-session.csv holds a plan's session, which a single cut does not replace; enter another file name\n"},
        {"a kept cut cut short", cutshort, plan({"NORM = -70"}, "ELEVATIONS = 0, 10\n"), "145\nyagi\n",
         "yagi-session.csv holds cut 1 (elevation 0) cut short: its angles end at "},
        {"a kept cut's plot file gone", session, plan({"NORM = -70"}, "ELEVATIONS = 0, 10\n"), "145\nyagi\n",
         "yagi-session.csv holds cut 1, whose plot file yagi-el0.PLP is not there; enter another file name\n"},
        {"a session without its plan", session.substr(0, session.find("# plan:")) + session.substr(session.find("cut,")),
         plan({"NORM = -70"}, "ELEVATIONS = 0, 10\n"), "145\nyagi\n",
         "yagi-session.csv holds a session whose plan is not recorded; enter another file name\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        scratch.write("yagi-session.csv", c.session);
        const bool plotfile = std::string(c.name) != "a kept cut's plot file gone";
        if (plotfile) scratch.write("yagi-el0.PLP", plp);
        const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                              .settings = c.settings,
                                              .input = c.input,
                                              .rotator = {"--speed", "90"}});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("console input ended at the prompt \"Enter filename to save? \""), std::string::npos) << r.err;
        EXPECT_EQ(scratch.read("yagi-session.csv"), c.session);
        EXPECT_EQ(scratch.exists("yagi-el0.PLP"), plotfile);
        if (plotfile) {
            EXPECT_EQ(scratch.read("yagi-el0.PLP"), plp);
        }
        EXPECT_EQ(wiretext(r.wire).find("resume"), std::string::npos);
    }
}

}  // namespace
}  // namespace antscan::e2e
