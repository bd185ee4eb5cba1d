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

const double pi = std::acos(-1.0);

// The simulator's beam without noise, as its real-console models send it: the array's pattern about
// the boresight, stronger below it than above, 70 dB down at its peak over a floor at -100 dB, in
// steps of 0.25 dB. Azimuth a and elevation e put the source at (cos e cos a, sin a, -sin e cos a)
// in the antenna's frame.
double beamlevel(double adeg, double edeg) {
    const double a = adeg * pi / 180, e = edeg * pi / 180;
    const double x = std::cos(e) * std::cos(a), z = -std::sin(e) * std::cos(a);
    const double theta = std::acos(std::max(-1.0, std::min(1.0, x)));
    const int n = 6;
    const double kd = 2 * pi * 0.3;
    const double psi = kd * (std::cos(theta) - 1) - pi / n / 2;
    const double af = std::abs(std::sin(n * psi / 2) / (n * std::sin(psi / 2)));
    const double peak = std::abs(std::sin(n * (-pi / n / 2) / 2) / (n * std::sin(-pi / n / 2 / 2)));
    const double v = af / peak * (0.6 + 0.4 * std::cos(theta)) * (1 - 0.3 * z);
    const double db = 20 * std::log10(v + 1e-5) - 70.0;
    return std::round(std::max(db, -100.0) * 4) / 4;
}

// Every reading of a plot file (NORM -70, so its level reads back) lies within what the beam
// shows one step either side of its place along the cut.
template <typename Direction>
void expectalong(const std::vector<std::string>& file, double scanangle, Direction direction) {
    ASSERT_GT(file.size(), 16u);
    const std::size_t n = file.size() - 15;
    const double step = scanangle / static_cast<double>(n - 1);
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
    expectalong(lines(scratch.read("yagi-el0.PLP")), 180, [](double a) { return beamlevel(a, 0); });
    expectalong(lines(scratch.read("yagi-el30.PLP")), 180, [](double a) { return beamlevel(a, 30); });
    expectalong(lines(scratch.read("yagi-vertical.PLP")), 180, [](double t) { return beamlevel(0, -90 + t); });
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
    // The second cut turned back the other way: no idle turn of 180 degrees (30 s) between the
    // cuts. Three scans, the moves in elevation (30 and 120 degrees at 6 a second) and the set-up
    // and closing waits take about 131 s.
    EXPECT_LT(r.seconds, 131 + 20) << "an idle turn between the cuts";
}

}  // namespace
}  // namespace antscan::e2e
