// plpview with a NEC model beside the measurement: the real NEC engine (nec2c, from Debian) runs a
// deck the test writes, and the real antscan measures the simulator's half-wave dipole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

// Runs nec2c in the scratch folder on the deck; the output file's name.
std::string runnec(const Scratch& scratch, const std::string& name, const std::string& deck) {
    scratch.write(name + ".nec", deck);
    const std::string command = "cd '" + scratch.dir() + "' && nec2c -i " + name + ".nec -o " + name + ".out >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "nec2c failed";
    return name + ".out";
}

// A half-wave dipole at 433.92 MHz along the y axis, broadside to x: the horizontal plane every
// degree.
const std::string dipoledeck =
    "CM half-wave dipole along y\nCE\nGW 1 21 0 -0.1643 0 0 0.1643 0 0.001\nGE 0\nEX 0 1 11 0 1 0\n"
    "FR 0 1 0 0 433.92 0\nRP 0 1 361 1000 90 0 0 1\nEN\n";

double after(const std::string& text, const std::string& mark) {
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << mark << "\" in " << text;
        return 1e9;
    }
    return std::atof(text.c_str() + at + mark.size());
}

TEST(Model, ASimulatedDipoleMeasurementBesideItsNec2cModel) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--antenna", "dipole", "--noise", "0"},
                                          .settings = settingswith({"POINTS = 290"}),
                                          .input = "433.92\ndipole\n\nDipole\n1\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string model = runnec(scratch, "dipole", dipoledeck);
    const RunResult v = runplpview(scratch, {"--model", model, "dipole.PLP"});
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.out.find("Model (nec2c, 433.920 MHz, HORIZ): "), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("Model peak gain 2.14 dBi\n"), std::string::npos) << v.out;
    EXPECT_LT(after(v.out, "Difference from the model: "), 0.5) << v.out;
    const std::string svg = scratch.read("dipole.svg");
    EXPECT_NE(svg.find("<path id=\"model\""), std::string::npos);
    EXPECT_NE(svg.find("Model peak gain 2.14 dBi"), std::string::npos);
    // Several files: the model beside each of them.
    scratch.write("again.PLP", scratch.read("dipole.PLP"));
    const RunResult both = runplpview(scratch, {"--model", model, "dipole.PLP", "again.PLP"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_NE(both.out.find("dipole.PLP: Model peak gain 2.14 dBi\n"), std::string::npos) << both.out;
    EXPECT_NE(both.out.find("again.PLP: Model peak gain 2.14 dBi\n"), std::string::npos) << both.out;
    const std::string compared = scratch.read("dipole-compare.svg");
    EXPECT_NE(compared.find("<path id=\"model-2\""), std::string::npos);
}

// A session of two elevations beside the model over the whole sphere: each cut reads the model
// along its own great circle, at the session's frequency.
TEST(Model, ASessionBesideItsModel) {
    Scratch scratch;
    const RunResult r = runscan(
        scratch, {.simargs = {"--model", "basic", "--antenna", "dipole", "--noise", "0"},
                  .settings = settingswith({"POINTS = 290", "TROT = 5"}) +
                              "[ROTATOR]\nROTCTLD = 127.0.0.1:@ROTPORT@\nELEVATIONS = 0, 30\n",
                  .input = "433.92\ndipole\n\nDipole\n1\nh\n",
                  .rotator = {"--speed", "90"}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string deck = dipoledeck;
    deck.replace(deck.find("RP 0 1 361 1000 90 0 0 1"), 24, "RP 0 37 73 1000 0 0 5 5");
    deck.replace(deck.find("FR 0 1 0 0 433.92 0"), 19, "FR 0 2 0 0 400 33.92");
    const std::string model = runnec(scratch, "sphere", deck);
    const RunResult v = runplpview(scratch, {"--model", model, "dipole-session.csv"});
    ASSERT_EQ(v.status, 0) << v.err;
    for (const char* cut : {"Cut 1 model (TOTAL): ", "Cut 2 model (TOTAL): "}) {
        const std::size_t at = v.out.find(cut);
        ASSERT_NE(at, std::string::npos) << v.out;
        const std::string line = v.out.substr(at, v.out.find('\n', at) - at);
        EXPECT_NE(line.find("peak gain 2.14 dBi"), std::string::npos) << line;
        EXPECT_LT(after(line, "; difference "), 0.5) << line;
    }
    EXPECT_EQ(v.out.find("The model is at"), std::string::npos) << "the table nearest the measurement's frequency";
    EXPECT_NE(scratch.read("dipole-session.svg").find("class=\"model\""), std::string::npos);
}

// A 3-element Yagi for 144 MHz, elements along y, boom along x: its front at phi 0.
const std::string yagideck =
    "CM 3-element Yagi\nCE\nGW 1 21 -0.42 -0.52 0 -0.42 0.52 0 0.005\nGW 2 21 0 -0.49 0 0 0.49 0 0.005\n"
    "GW 3 21 0.35 -0.46 0 0.35 0.46 0 0.005\nGE 0\nEX 0 2 11 0 1 0\nFR 0 1 0 0 144 0\nRP 0 1 361 1000 90 0 0 1\nEN\n";

// The HORIZ gains of nec2c's table at theta 90, in order of phi, read by the test itself.
std::vector<double> horizontalgains(const std::string& out) {
    std::vector<double> gains;
    std::istringstream in(out.substr(out.find("RADIATION PATTERNS")));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        double theta = 0, phi = 0, vert = 0, horiz = 0;
        if (words >> theta >> phi >> vert >> horiz && theta == 90) gains.push_back(horiz);
    }
    return gains;
}

// A .PLP file of these gains (dBi) at 0 to 360 degrees, scaled to full scale 1000.
std::string plotfileof(const std::vector<double>& gains) {
    const double peak = *std::max_element(gains.begin(), gains.end());
    std::string text = std::to_string(gains.size() - 1) + "\r\n";
    for (const double g : gains) {
        char value[64];
        std::snprintf(value, sizeof value, "%.17g", 1000 * std::pow(10.0, (g - peak) / 20));
        text += std::string(value) + "\r\n";
    }
    text += std::to_string(gains.size()) + "\r\n0\r\n0\r\n0\r\n0\r\n0\r\nModel Yagi\r\n0\r\nV3.2.8\r\nG4XYZ\r\n"
            "15/12/26 12:00:00\r\n\"        3\"\r\n\"Horizontal\"\r\n\"Not 180 plot\"\r\n";
    return text;
}

// The figures of the measurement and of the model, as the console prints them.
std::vector<std::string> figurelines(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    }
    return found;
}

// A measurement made from the model itself shows the model's own figures, and a lobe moved by a
// known 3 dB shows as exactly that difference.
TEST(Model, AYagiMadeFromItsModelAndOneLobeMovedBy3Db) {
    Scratch scratch;
    const std::string out = runnec(scratch, "yagi", yagideck);
    const std::vector<double> gains = horizontalgains(scratch.read(out));
    ASSERT_EQ(gains.size(), 361u);
    scratch.write("yagi.PLP", plotfileof(gains));
    const RunResult same = runplpview(scratch, {"--model", out, "yagi.PLP"});
    ASSERT_EQ(same.status, 0) << same.err;
    const std::vector<std::string> model = figurelines(same.out, "Model (nec2c, 144.000 MHz, HORIZ): ");
    ASSERT_EQ(model.size(), 4u) << same.out;
    std::istringstream in(same.out);
    std::vector<std::string> measured(4);
    for (std::string& line : measured) std::getline(in, line);
    EXPECT_EQ(measured[0], model[0]);  // the bearing
    EXPECT_NEAR(after(measured[1], "-3 dB beamwidth "), after(model[1], "-3 dB beamwidth "), 1.0);
    EXPECT_NEAR(after(measured[2], "Front-to-back ratio "), after(model[2], "Front-to-back ratio "), 0.05);
    EXPECT_NE(same.out.find("Model peak gain 8.76 dBi"), std::string::npos) << same.out;
    EXPECT_LT(after(same.out, "Difference from the model: "), 0.01);

    // The back lobe (150 to 210 degrees) 3 dB stronger.
    std::vector<double> moved = gains;
    const double peak = *std::max_element(gains.begin(), gains.end());
    std::size_t compared = 0, inlobe = 0;
    for (std::size_t phi = 0; phi < moved.size(); ++phi) {
        const bool lobe = phi >= 150 && phi <= 210;
        if (lobe) moved[phi] += 3;
        if (gains[phi] - peak >= -20) {
            ++compared;
            if (lobe) ++inlobe;
        }
    }
    scratch.write("moved.PLP", plotfileof(moved));
    const RunResult off = runplpview(scratch, {"--model", out, "moved.PLP"});
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_NEAR(after(off.out, "Difference from the model: "),
                3 * std::sqrt(static_cast<double>(inlobe) / static_cast<double>(compared)), 0.01)
        << off.out;
    EXPECT_NEAR(after(off.out, " dB RMS, "), 3.0, 0.01) << off.out;
    EXPECT_NE(off.out.find(" dB largest (" + std::to_string(compared) + " angles within 20 dB of its peak)"), std::string::npos)
        << off.out;
}

TEST(Model, AFileThatIsNoModelIsRefusedAndNothingWritten) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--antenna", "dipole", "--noise", "0"},
                                          .settings = settingswith({"POINTS = 290"}),
                                          .input = "433.92\ndipole\n\nDipole\n1\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string model = runnec(scratch, "bare", "CM no pattern asked\nCE\nGW 1 21 0 -0.1643 0 0 0.1643 0 0.001\n"
                                                      "GE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 433.92 0\nXQ\nEN\n");
    const RunResult v = runplpview(scratch, {"--model", model, "dipole.PLP"});
    EXPECT_EQ(v.status, 1);
    EXPECT_EQ(v.err, "plpview: bare.out holds no radiation pattern table (no RP card in the deck?)\n");
    EXPECT_FALSE(scratch.exists("dipole.svg"));
}

}  // namespace
}  // namespace antscan::e2e
