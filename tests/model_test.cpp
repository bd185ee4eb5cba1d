// plpview with a NEC model beside the measurement: the real NEC engine (nec2c, from Debian) runs a
// deck the test writes, and the real antscan measures the simulator's half-wave dipole.
#include <gtest/gtest.h>

#include <cstdlib>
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
