#include "plpview/necmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace plpview {
namespace {

const std::string heading =
    "                             ---------- RADIATION PATTERNS -----------\n\n"
    " ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----   ---- E(THETA) ----    ----- E(PHI) ------\n"
    "  THETA      PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE   MAGNITUDE    PHASE    MAGNITUDE     PHASE\n"
    " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES            VOLTS/M   DEGREES     VOLTS/M   DEGREES\n";

std::string row(const char* theta, const char* phi, const char* vert, const char* horiz, const char* total,
                bool blanksense = false) {
    return std::string("   ") + theta + "      " + phi + "   " + vert + "     " + horiz + "     " + total +
           "      0.0000    -90.00 " + (blanksense ? "      " : "LINEAR") + "  0.0000E+00      0.00  8.1310E-01    -98.89\n";
}

// nec2c's output as it prints it: a table per frequency and per RP card, card lines between them,
// a normalised-gain table in another layout, and a row whose SENSE is blank (both fields zero).
const std::string necout =
    "                                FREQUENCY : 4.3392E+02 MHz\n" + heading +
    row("90.00", "0.00", "-999.99", "2.14", "2.14") + row("90.00", "90.00", "-999.99", "-999.99", "-999.99", true) +
    row("90.00", "180.00", "-999.99", "2.14", "2.14") + row("90.00", "270.00", "-999.99", "-10.00", "-10.00") +
    "\n\n  DATA CARD No:   4 RP   0     3     1  1000  0.00000E+00\n\n" + heading +
    row("0.00", "0.00", "-999.99", "-4.00", "-4.00") + row("180.00", "0.00", "-999.99", "-6.00", "-6.00") +
    "\n                              ---------- NORMALIZED GAIN ----------\n"
    "    THETA      PHI        GAIN      THETA      PHI        GAIN\n"
    "   90.00      0.00       0.00       90.00     90.00    -99.00\n"
    "                                FREQUENCY : 1.4500E+02 MHz\n" + heading +
    row("90.00", "0.00", "-999.99", "-1.00", "-1.00") + row("90.00", "180.00", "-999.99", "-2.00", "-2.00");

TEST(NecModel, Nec2cTablesAtTheNearestFrequencyMerged) {
    const Model m = parsemodel(necout, "dipole.out", 430.0);
    EXPECT_EQ(m.format, "nec2c");
    ASSERT_TRUE(m.mhz);
    EXPECT_DOUBLE_EQ(*m.mhz, 433.92);
    EXPECT_EQ(m.points.size(), 6u);  // both RP cards of 433.92 MHz, the 11-word row among them
    EXPECT_EQ(m.points[1].horizontal, -999.99);
    EXPECT_EQ(modelpeak(m, Component::horizontal), 2.14);
    // Interpolated in phi, round the circle, and in theta between rows.
    EXPECT_NEAR(*modelgain(m, Component::horizontal, 90, 0), 2.14, 1e-12);
    EXPECT_NEAR(*modelgain(m, Component::horizontal, 90, 225), (2.14 - 10) / 2, 1e-12);
    EXPECT_NEAR(*modelgain(m, Component::horizontal, 90, 315), (-10 + 2.14) / 2, 1e-12);
    EXPECT_NEAR(*modelgain(m, Component::horizontal, 90, -45), (-10 + 2.14) / 2, 1e-12);
    EXPECT_NEAR(*modelgain(m, Component::horizontal, 45, 0), (-4 + 2.14) / 2, 1e-12);
    EXPECT_FALSE(modelgain(m, Component::horizontal, 45, 90));  // no row at theta 0 covers phi 90
    // Unknown measurement frequency: the first.
    EXPECT_DOUBLE_EQ(*parsemodel(necout, "dipole.out").mhz, 433.92);
    EXPECT_DOUBLE_EQ(*parsemodel(necout, "dipole.out", 146).mhz, 145);
}

TEST(NecModel, HeadingsForDirectiveGainsAndMajorMinorAxes) {
    std::string text = necout.substr(0, necout.find("\n\n  DATA CARD"));
    text.replace(text.find("----- POWER GAINS -----"), 23, "--- DIRECTIVE GAINS ---");
    text.replace(text.find("VERTC    HORIZ"), 14, "MAJOR    MINOR");
    const Model m = parsemodel(text, "x.out");
    EXPECT_TRUE(m.directive);
    EXPECT_TRUE(m.majorminor);
}

// θ outside 0 to 180 names the same direction as θ inside it, φ half a turn round; and a table
// missing a row between others is a gap, not something to interpolate across.
TEST(NecModel, ThetaOutsideTheHalfTurnAndGapsInTheTable) {
    const std::string table = heading + row("-60.00", "0.00", "-999.99", "-6.00", "-6.00") +
                              row("-30.00", "0.00", "-999.99", "-3.00", "-3.00") +
                              row("0.00", "0.00", "-999.99", "2.14", "2.14") + row("30.00", "0.00", "-999.99", "1.00", "1.00") +
                              row("90.00", "0.00", "-999.99", "-9.00", "-9.00");
    const Model m = parsemodel(table, "m.out");
    EXPECT_NEAR(*modelgain(m, Component::horizontal, 30, 180), -3, 1e-12);
    EXPECT_NEAR(*modelgain(m, Component::horizontal, 45, 180), -4.5, 1e-12);
    // The field is the same vector whatever its direction is named: E(φ) alone at θ -30, φ 0 lies
    // along y, read as θ 30, φ 180.
    const std::optional<Field> e = modelfield(m, 30, 180);
    ASSERT_TRUE(e);
    EXPECT_GT(gainof(*e, {0, 1, 0}), -10);
    EXPECT_EQ(gainof(*e, {1, 0, 0}), -999.99);
    EXPECT_EQ(gainof(*e, {0, 0, 1}), -999.99);
    const struct {
        double theta, phi;
        const char* gap;
    } cases[] = {
        {60, 0, "from theta 30 to 90 degrees, wider than the table's step of 30 degrees"},
        {60, 130.893, "from theta 30 to 90 degrees, wider than the table's step of 30 degrees"},  // the table's angles only
        {20, 0, ""},
        {100, 0, ""},  // past the table's edge: not covered, no gap to name
    };
    const Model gapped = parsemodel(heading + row("0.00", "0.00", "-999.99", "2.14", "2.14") +
                                        row("30.00", "0.00", "-999.99", "1.00", "1.00") +
                                        row("90.00", "0.00", "-999.99", "-9.00", "-9.00"),
                                    "m.out");
    for (const auto& c : cases) {
        const Around a = around(gapped, c.theta, c.phi, false);
        EXPECT_EQ(a.gap, c.gap) << c.theta;
        EXPECT_EQ(a.count > 0, std::string(c.gap).empty() && c.theta < 90) << c.theta;
    }
}

// xnec2c's pattern CSV, whose angles carry rounding.
TEST(NecModel, Xnec2cCsvWithRoundedAngles) {
    const std::string csv =
        "mhz,phi,theta,gain_total,gain_horiz,gain_vert,axial_ratio\n"
        "433.92,0,89.999999995,2.14,2.14,-999.99,0\n"
        "433.92,90.000000001,89.999999995,-30,-30,-999.99,0\n"
        "433.92,180,89.999999995,2.14,2.14,-999.99,0\n"
        "433.92,270,89.999999995,-30,-30,-999.99,0\n";
    const Model m = parsemodel(csv, "dipole.csv");
    EXPECT_EQ(m.format, "xnec2c CSV");
    EXPECT_EQ(m.points.size(), 4u);
    EXPECT_NEAR(*modelgain(m, Component::horizontal, 90, 90), -30, 1e-9);
    EXPECT_NEAR(*modelgain(m, Component::total, 90, 45), (2.14 - 30) / 2, 1e-6);
}

TEST(NecModel, FilesThatHoldNoPatternAreRefused) {
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"no RP card", "  NEC-2 output\n FREQUENCY : 4.3392E+02 MHz\n  DATA CARD No: 4 EN\n", "holds no radiation pattern table"},
        {"an empty table", heading + "\n", "holds no radiation pattern table"},
        {"one direction", heading + row("90.00", "0.00", "-999.99", "2.14", "2.14"), "fewer than 2 directions"},
        {"neither format", "angle_deg,level_db\n0,0\n", "neither nec2c's output nor an xnec2c pattern CSV"},
        {"CSV without its columns", "mhz,phi,theta\n1,2,3\n", "its header has no column gain_total"},
        {"CSV row of words", "mhz,phi,theta,gain_total,gain_horiz,gain_vert\n1,2,x,4,5,6\n", "line 2: not a row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parsemodel(c.text, "m.out");
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("m.out", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace plpview
