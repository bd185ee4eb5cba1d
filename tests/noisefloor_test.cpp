// The range's noise floor measured after the last scan (NOISEFLOOR = True): the real antscan
// against the analyser simulator with a noise floor and a source the test switches off, as an
// operator would; then plpview reading the floor from the session file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/planet.h"

namespace antscan::e2e {
namespace {

const char* const switchoff = "Switch the source off and press <ENTER> to measure the noise floor ";

std::string withnoisefloor(std::string settings) {
    settings.insert(settings.find("[TSA]\n") + 6, "NOISEFLOOR = True\n");
    return settings;
}

// The levels of the last `count` lines the simulator sent, in dB.
std::vector<double> lastlevels(const RunResult& r, std::size_t count) {
    std::vector<double> levels;
    for (std::size_t i = r.sent.size() - std::min(count, r.sent.size()); i < r.sent.size(); ++i) {
        levels.push_back(std::strtod(r.sent[i].c_str(), nullptr));
    }
    return levels;
}

// The 95th percentile by nearest rank, as a lab reckons it.
double percentile95(std::vector<double> levels) {
    std::sort(levels.begin(), levels.end());
    return levels[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(levels.size()))) - 1];
}

double number(const std::string& text, const std::string& after) {
    const std::size_t at = text.find(after);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << after << "\" in " << text;
        return NAN;
    }
    return std::strtod(text.c_str() + at + after.size(), nullptr);
}

// A single cut without a rotator, on a range whose floor lies under the pattern's back and on one
// where the back is in the noise: the floor read from the levels sent with the source off, the
// range it leaves, and what plpview then makes of the front-to-back ratio.
TEST(NoiseFloor, MeasuredWithTheSourceOffAndMarkedOnTheFigures) {
    const struct {
        const char* name;
        std::vector<std::string> sim;
        bool backinnoise;
    } cases[] = {
        {"a deep floor", {"--floor", "-140"}, false},
        {"a weak source", {"--floor", "-112", "--gain", "-12"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        std::vector<std::string> sim = {"--model", "basic", "--source-off", scratch.path("source-off")};
        sim.insert(sim.end(), c.sim.begin(), c.sim.end());
        const RunResult r = runscan(scratch, {.simargs = sim,
                                              .settings = withnoisefloor(settingswith({"POINTS = 290", "TROT = 2"})),
                                              .input = "145\nyagi\n\nMy Yagi\n5\nh\n\n",
                                              .actionat = switchoff,
                                              .action = "touch source-off"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The noise sweep: the scans' set-up left as it was, 3 s, read back.
        const std::string wire = wiretext(r.wire);
        EXPECT_NE(wire.find("pause\r\ndata 2\r\nsweeptime 3\r\nresume\r\npause\r\ndata 2\r\n"), std::string::npos) << wire;
        EXPECT_NE(r.out.find("Saved data to file yagi.PLP\n" + std::string(switchoff) + "Read all 290 values\nNoise floor "),
                  std::string::npos)
            << r.out;
        ASSERT_GE(r.sent.size(), 580u);
        const std::vector<double> noise = lastlevels(r, 290);
        const std::vector<double> both = lastlevels(r, 580);
        const std::vector<double> scan(both.begin(), both.begin() + 290);
        const double floor = number(r.out, "Noise floor ");
        EXPECT_NEAR(floor, percentile95(noise), 0.051) << r.out;
        const double strongest = *std::max_element(scan.begin(), scan.end());
        EXPECT_NEAR(number(r.out, "dBm: the strongest reading is "), strongest - floor, 0.051) << r.out;
        const bool narrow = strongest - floor < 30;
        EXPECT_EQ(r.out.find("Warning: the range shows only ") != std::string::npos, narrow) << r.out;
        EXPECT_EQ(narrow, c.backinnoise);

        // The floor in the session file, which a single cut now writes: no rotator measured where
        // the antenna pointed, so those cells are empty.
        const std::vector<std::string> session = lines(scratch.read("yagi-session.csv"));
        char noiseline[64];
        std::snprintf(noiseline, sizeof noiseline, "# noise: %.1f", floor);
        EXPECT_NE(std::find(session.begin(), session.end(), std::string(noiseline)), session.end());
        EXPECT_NE(std::find(session.begin(), session.end(), "# antenna: My Yagi"), session.end());
        EXPECT_EQ(session.size(), 13u + 290u);
        EXPECT_EQ(session.back().rfind("1,azimuth,H,,,360,", 0), 0u) << session.back();

        // The back (readings at 180 degrees) within 3 dB of the floor makes the ratio a bound.
        const RunResult v = runplpview(scratch, {"yagi-session.csv"});
        ASSERT_EQ(v.status, 0) << v.err;
        // 180 degrees lies between readings 144 and 145 (of 290 over 360 degrees).
        const double back = std::max(scan[144], scan[145]);
        EXPECT_EQ(back <= floor + 3, c.backinnoise) << back << " against " << floor;
        if (c.backinnoise) {
            char bound[128];
            std::snprintf(bound, sizeof bound, "Front-to-back ratio > %.1f dB (the back is at the noise floor)",
                          strongest - std::round(floor * 10) / 10);
            EXPECT_NE(v.out.find(bound), std::string::npos) << v.out;
        } else {
            const double ratio = number(v.out, "Front-to-back ratio ");
            EXPECT_GE(ratio, strongest - back - 0.051) << v.out;
            EXPECT_LE(ratio, strongest - std::min(scan[144], scan[145]) + 0.051) << v.out;
            EXPECT_EQ(v.out.find("Front-to-back ratio >"), std::string::npos) << v.out;
        }
    }
}

// A plan of an azimuth cut and the vertical plane on a range whose floor hides the back: the Planet
// file writes each measured loss down to the floor and no deeper, and says where the floor is.
TEST(NoiseFloor, APlanetFileStopsAtTheFloor) {
    Scratch scratch;
    std::string settings = withnoisefloor(settingswith({"POINTS = 290", "TROT = 4"})) +
                           "[ROTATOR]\nROTCTLD = 127.0.0.1:@ROTPORT@\nVERTICAL = True\n";
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--gain", "-16", "--floor", "-112",
                                                      "--source-off", scratch.path("off")},
                                          .settings = settings,
                                          .input = "145\nyagi\n\nMy Yagi\n5\nh\n\n",
                                          .actionat = switchoff,
                                          .action = "touch off",
                                          .rotator = {"--speed", "180", "--el-speed", "180", "--min-el", "0", "--max-el", "180"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // The session's levels and floor, as another tool reads them.
    double floor = NAN;
    std::vector<double> azimuthcut;
    double strongest = -1e9;
    for (const std::string& row : lines(scratch.read("yagi-session.csv"))) {
        if (row.rfind("# noise: ", 0) == 0) floor = std::atof(row.c_str() + 9);
        if (row.empty() || row[0] == '#' || row.rfind("cut,", 0) == 0) continue;
        const std::size_t valuecomma = row.rfind(','), dbmcomma = row.rfind(',', valuecomma - 1);
        const double dbm = std::atof(row.substr(dbmcomma + 1, valuecomma - dbmcomma - 1).c_str());
        strongest = std::max(strongest, dbm);
        if (row.rfind("1,", 0) == 0) azimuthcut.push_back(dbm);
    }
    ASSERT_EQ(azimuthcut.size(), 290u);
    ASSERT_TRUE(std::isfinite(floor));
    const double depth = strongest - floor;
    ASSERT_LT(depth, 30) << "the back lies in the noise";

    const RunResult msi = runplpview(scratch, {"--msi", "yagi.msi", "--gain", "10", "yagi-session.csv"});
    ASSERT_EQ(msi.status, 0) << msi.err;
    const Planet planet = readplanet(scratch.read("yagi.msi"));
    char noise[64];
    std::snprintf(noise, sizeof noise, "noise floor %.1f dBm", floor);
    EXPECT_NE(planet.keys.at("COMMENT").find(noise), std::string::npos) << planet.keys.at("COMMENT");
    int atdepth = 0;
    for (std::size_t d = 0; d < 360; ++d) {
        EXPECT_LE(planet.vertical[d], depth + 0.0051) << d;
        EXPECT_LE(planet.horizontal[d], depth + 0.0051) << d;
        // Bearing d is the azimuth cut's angle 360 - d: its loss there, or the floor's depth.
        const double at = std::fmod(360.0 - static_cast<double>(d), 360.0) / 360 * 289;
        const auto below = static_cast<std::size_t>(std::floor(at));
        const auto above = std::min<std::size_t>(below + 1, 289);
        const double nearer = strongest - std::max(azimuthcut[below], azimuthcut[above]);
        const double farther = strongest - std::min(azimuthcut[below], azimuthcut[above]);
        EXPECT_GE(planet.horizontal[d], std::min(nearer, depth) - 0.0051) << d;
        EXPECT_LE(planet.horizontal[d], std::min(farther, depth) + 0.0051) << d;
        if (planet.horizontal[d] > depth - 0.0051) ++atdepth;
    }
    EXPECT_GT(atdepth, 0) << "the back reaches the floor";
}

// The end of input, or the interrupt key, at the noise step keeps every cut, and says so.
TEST(NoiseFloor, TheNoiseStepLosesNoCut) {
    const struct {
        const char* name;
        std::string rotator;  // a plan of two cuts, or a single cut without a rotator
        std::string input;
        std::string interruptat;
        std::string err;
        std::vector<std::string> files;
    } cases[] = {
        {"a plan, the input ends", "ELEVATIONS = 0, 10\n", "145\nyagi\n\nMy Yagi\n5\nh\n", "",
         "antscan: the console input ended at the prompt \"" + std::string(switchoff) +
             "\"; cuts 1 to 2 are kept in their plot files and in yagi-session.csv\n",
         {"Skellarith.config", "yagi-el0.PLP", "yagi-el10.PLP", "yagi-session.csv"}},
        {"a plan, the interrupt key", "ELEVATIONS = 0, 10\n", "145\nyagi\n\nMy Yagi\n5\nh\n", switchoff,
         "antscan: interrupted; cuts 1 to 2 are kept in their plot files and in yagi-session.csv\n",
         {"Skellarith.config", "yagi-el0.PLP", "yagi-el10.PLP", "yagi-session.csv"}},
        {"a single cut, the input ends", "", "145\nyagi\n\nMy Yagi\n5\nh\n", "",
         "antscan: the console input ended at the prompt \"" + std::string(switchoff) +
             "\"; the cut is kept in yagi.PLP and yagi-session.csv\n",
         {"Skellarith.config", "yagi-session.csv", "yagi.PLP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        std::string settings = withnoisefloor(settingswith({"POINTS = 290", "TROT = 4", "NORM = -70"}));
        std::vector<std::string> rotator;
        if (!c.rotator.empty()) {
            settings += "[ROTATOR]\nROTCTLD = 127.0.0.1:@ROTPORT@\n" + c.rotator;
            rotator = {"--speed", "180"};
        }
        const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0"},
                                              .settings = settings,
                                              .input = c.input,
                                              .interruptat = c.interruptat,
                                              .interruptdelay = 0.5,
                                              .rotator = rotator});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(scratch.files(), c.files);
        const std::string session = scratch.read("yagi-session.csv");
        EXPECT_EQ(session.find("# noise:"), std::string::npos);
        EXPECT_NE(session.find("# antenna: My Yagi\r\n"), std::string::npos);
        // The header (a plan's with its plan and cuts lines), the column line and every value.
        EXPECT_EQ(lines(session).size(), c.rotator.empty() ? 12u + 290u : 14u + 580u);
    }
}

}  // namespace
}  // namespace antscan::e2e
