// The Planet (.msi) file plpview writes, read back by a parser of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

// A plot file's levels in dB (20 log10 of the value) at its evenly spaced angles.
std::vector<double> levels(const std::vector<std::string>& file) {
    std::vector<double> db;
    for (std::size_t j = 1; j + 14 < file.size(); ++j) db.push_back(20 * std::log10(std::strtod(file[j].c_str(), nullptr)));
    return db;
}

// Linear in dB between the readings either side of the angle.
double at(const std::vector<double>& db, double scan, double angle) {
    const double x = angle / (scan / static_cast<double>(db.size() - 1));
    const auto i = std::min(static_cast<std::size_t>(x), db.size() - 2);
    return db[i] + (x - static_cast<double>(i)) * (db[i + 1] - db[i]);
}

struct Planet {
    std::map<std::string, std::string> keys;
    std::vector<std::string> order;
    std::vector<double> horizontal, vertical;
};

Planet readplanet(const std::string& text) {
    Planet p;
    std::vector<double>* losses = nullptr;
    for (const std::string& line : lines(text)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "HORIZONTAL" || key == "VERTICAL") {
            int count = 0;
            in >> count;
            EXPECT_EQ(count, 360) << line;
            losses = key == "HORIZONTAL" ? &p.horizontal : &p.vertical;
            p.order.push_back(key);
            continue;
        }
        if (losses) {
            double loss = 0;
            in >> loss;
            EXPECT_EQ(std::atoi(key.c_str()), static_cast<int>(losses->size())) << line;
            losses->push_back(loss);
            continue;
        }
        p.order.push_back(key);
        std::string rest;
        std::getline(in >> std::ws, rest);
        p.keys[key] = rest;
    }
    return p;
}

TEST(Planet, AHorizontalAndAHalfVerticalCutReadBack) {
    Scratch scratch;
    const std::string typing = "433.92\nH\n\nMy Yagi\n5\nh\n";
    // Both antennas a little below the NORM level, so that neither file's strongest reading is
    // exactly full scale (which would read as scaled to itself).
    RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--gain", "-1"},
                                    .settings = settingswith({"POINTS = 290", "NORM = -70"}),
                                    .input = typing});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--antenna", "dipole", "--gain", "-3"},
                          .settings = settingswith({"POINTS = 290", "NORM = -70", "ANGLES = 180"}),
                          .input = "433.92\nV\n\nMy Yagi\n5\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    const RunResult v =
        runplpview(scratch, {"--msi", "yagi.msi", "--gain", "11.5", "--frequency", "433.92", "H.PLP", "V.PLP"});
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.out.find("the half above the horizon is written as the mirror image of the half below"), std::string::npos)
        << v.out;
    const Planet p = readplanet(scratch.read("yagi.msi"));
    EXPECT_EQ(p.order, (std::vector<std::string>{"NAME", "MAKE", "FREQUENCY", "H_WIDTH", "V_WIDTH", "FRONT_TO_BACK", "GAIN",
                                                 "TILT", "POLARIZATION", "COMMENT", "HORIZONTAL", "VERTICAL"}));
    EXPECT_EQ(p.keys.at("NAME"), "My Yagi");
    EXPECT_EQ(p.keys.at("FREQUENCY"), "433.920");
    EXPECT_EQ(p.keys.at("GAIN"), "11.50 dBi");
    EXPECT_EQ(p.keys.at("POLARIZATION"), "HORIZONTAL");
    ASSERT_EQ(p.horizontal.size(), 360u);
    ASSERT_EQ(p.vertical.size(), 360u);
    const std::vector<double> h = levels(lines(scratch.read("H.PLP"))), vc = levels(lines(scratch.read("V.PLP")));
    const double top = std::max(*std::max_element(h.begin(), h.end()), *std::max_element(vc.begin(), vc.end()));
    for (int b = 0; b < 360; ++b) {
        // The source at bearing b from the front, clockwise: the plot's angle (360 - b).
        EXPECT_NEAR(p.horizontal[static_cast<std::size_t>(b)], top - at(h, 360, (360 - b) % 360), 0.05) << "bearing " << b;
        const double down = b <= 180 ? b : 360 - b;  // above the horizon: the mirror of below
        EXPECT_NEAR(p.vertical[static_cast<std::size_t>(b)], top - at(vc, 180, down), 0.05) << "vertical " << b;
    }
    EXPECT_NEAR(*std::min_element(p.horizontal.begin(), p.horizontal.end()), 0, 0.05);

    // The gain estimated against a reference antenna measured with the same NORM: here the
    // vertical dipole's file as the reference, 2.15 dBi.
    const RunResult estimated =
        runplpview(scratch, {"--msi", "estimated.msi", "--common", "--reference-gain", "2.15", "V.PLP", "H.PLP", "V.PLP"});
    ASSERT_EQ(estimated.status, 0) << estimated.err;
    EXPECT_NE(estimated.out.find("dBi is the estimate against V.PLP"), std::string::npos) << estimated.out;
    const Planet e = readplanet(scratch.read("estimated.msi"));
    const double hpeak = *std::max_element(h.begin(), h.end()), vpeak = *std::max_element(vc.begin(), vc.end());
    EXPECT_NEAR(std::atof(e.keys.at("GAIN").c_str()), 2.15 + hpeak - vpeak, 0.06) << e.keys.at("GAIN");
}

}  // namespace
}  // namespace antscan::e2e
