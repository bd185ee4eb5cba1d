/*
 * Checks sessiondirectivity against a pattern whose directivity is known in closed form, and
 * modeldirection against hand-worked directions. Also checks parsesession's error messages and its
 * header and column handling. cosinesession writes session text that the first test parses, so the
 * directivity is checked through the reader as well.
 */
#include "plpview/sessionview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace plpview {
namespace {

const double pi = std::acos(-1.0);

// A session of whole turns at the elevations given, of a pattern cos^n of the angle from the
// boresight over the front half (nothing behind), as voltages (square roots of the power).
std::string cosinesession(double n, double from, double to, double step) {
    // There is no "angles" header, so the reader accepts each turn's 360-degree scan.
    std::string text = "# antenna: cos^n\r\ncut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n";
    int cut = 0;
    // The 1e-9 slack keeps the last elevation despite rounding in the steps; -90 to 90 by 10 gives
    // 19 turns.
    for (double e = from; e <= to + 1e-9; e += step) {
        ++cut;
        for (int a = 0; a <= 360; ++a) {
            // The first component of (cos e cos a, sin a, -sin e cos a) is the cosine of the angle
            // from the boresight. With e = 60, a = 0 and n = 2, it is 0.5, the power 0.25 and the
            // value 500.
            const double c = std::cos(e * pi / 180) * std::cos(a * pi / 180);
            const double v = c > 0 ? std::sqrt(std::pow(c, n)) * 1000 : 0;
            char row[160];
            // The azimuth cell wraps 360 to 0 while the angle runs to 360; the dbm cell is left
            // empty.
            std::snprintf(row, sizeof row, "%d,azimuth,H,%d.00,%.2f,%d,,%.12g\r\n", cut, a % 360, e, a, v);
            text += row;
        }
    }
    return text;
}

TEST(SessionView, DirectivityOfAKnownPattern) {
    for (const double n : {2.0, 4.0, 8.0}) {
        SCOPED_TRACE(n);
        // cos^n integrates to 2π/(n+1) over the front hemisphere, so the directivity is 2(n+1),
        // and n = 2 gives 6 (7.78 dBi). The 0.2 dB covers the 1-degree grid and the interpolation
        // between turns 10 degrees apart.
        const double expected = 10 * std::log10(2 * (n + 1));
        const Session whole = parsesession(cosinesession(n, -90, 90, 10), "s.csv");
        const Directivity d = sessiondirectivity(whole, false);
        ASSERT_TRUE(d.dbi) << d.note;
        EXPECT_NEAR(*d.dbi, expected, 0.2) << d.note;
        // Every cut is H, so only one polarisation covers the sphere.
        EXPECT_EQ(d.partial, "H") << "one polarisation gives a partial directivity";
        // Half the elevations, mirrored up and down.
        const Session half = parsesession(cosinesession(n, 0, 90, 10), "s.csv");
        const Directivity none = sessiondirectivity(half, false);
        EXPECT_FALSE(none.dbi) << "90 degrees do not cover the sphere";
        EXPECT_NE(none.note.find("span 90.0 degrees"), std::string::npos) << none.note;
        const std::optional<double> mirrored = sessiondirectivity(half, true).dbi;
        ASSERT_TRUE(mirrored);
        // The pattern depends on e only through cos e, so mirroring turns 0..90 rebuilds the whole
        // sphere and the same value is expected.
        EXPECT_NEAR(*mirrored, expected, 0.2);
    }
}

// Where a cut reads a NEC model: the source at (cos e cos a, sin a, -sin e cos a).
TEST(SessionView, TheCutsGreatCirclesInTheModelsAngles) {
    // Each case gives a, e and front, and the expected theta from +z and phi. With a = 0 and e =
    // 30, the source is at (cos 30, 0, -0.5), so theta is 120.
    const struct {
        double a, e, front, theta, phi;
    } cases[] = {
        {0, 0, 0, 90, 0},       // boresight on the horizon
        {90, 0, 0, 90, 90},     // the source on the antenna's left: phi counter-clockwise
        {0, 30, 0, 120, 0},     // tilted up 30: the source 30 below the boresight
        {180, 30, 0, 60, 180},  // behind, above
        {0, 0, 90, 90, 90},     // a model whose front is at phi 90
        {0, 90, 0, 180, 0},     // straight below the antenna
    };
    for (const auto& c : cases) {
        const Direction d = modeldirection(c.a, c.e, c.front);
        EXPECT_NEAR(d.theta, c.theta, 1e-9) << c.a << " " << c.e;
        EXPECT_NEAR(d.phi, c.phi, 1e-9) << c.a << " " << c.e;
    }
}

TEST(SessionView, TheReaderSaysWhatIsWrongAndWhere) {
    const std::string columns = "cut,kind,polarisation,azimuth,elevation,angle,dbm,value\n";
    // Each case gives text the reader must reject and a piece its message must contain.
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"no column line", "# antenna: x\n1,azimuth,H,0,0,0,-70,1000\n", "s.csv, line 2: expected the column line"},
        {"a short row", columns + "1,azimuth,H,0,0,0,-70\n", "s.csv, line 2: a row needs 8 cells, not 7"},
        {"a word for a number", columns + "1,azimuth,H,0,zero,0,-70,1000\n", "line 2: not a row of a session file"},
        {"an unknown kind", columns + "1,diagonal,H,0,0,0,-70,1000\n", "line 2: not a row"},
        {"angles going back", columns + "1,azimuth,H,0,0,5,,1\n1,azimuth,H,0,0,4,,1\n", "line 3: the angles of a cut must grow"},
        {"cuts out of order", columns + "2,azimuth,H,0,0,0,,1\n2,azimuth,H,0,0,1,,1\n1,azimuth,H,0,0,0,,1\n",
         "line 4: cut 1 comes after cut 2"},
        {"one value", columns + "1,azimuth,H,0,0,0,,1\n", "cut 1 has fewer than 2 values"},
        {"an endless line", columns + std::string(10000, '1'), "line 2: a line too long"},
        {"a last row cut short", columns + "1,azimuth,H,0,0,0,,1\n1,azimuth,H,0,0,360,,1", "line 3: the last row has no line end"},
        {"a column missing", "cut,kind,polarisation,azimuth,angle,dbm,value\n", "line 1: the column line has no \"elevation\" column"},
        {"a cut short of the header's angle", "# angles: azimuth 360, vertical 360\n" + columns + "1,vertical,V,0,0,0,,1\n1,vertical,V,0,180,180,,1\n",
         "s.csv, cut 1 (vertical, V): the cut ends at angle 180, not 360"},
        {"a cut short of any scan", columns + "1,azimuth,H,0,0,0,,1\n1,azimuth,H,0,0,120,,1\n",
         "s.csv, cut 1 (azimuth, elevation 0, H): the cut ends at angle 120, not 180 or 360"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parsesession(c.text, "s.csv");
            // Reached only when parsing succeeded, which fails the case.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // A vertical cut ending at 180 with no "angles" header is accepted.
    const Session s = parsesession("# frequency: 433.92\r\n" + columns + "1,vertical,V,0,-90,0,,1\n1,vertical,V,0,90,180,,2\n", "s.csv");
    EXPECT_EQ(*s.mhz(), 433.92);
    EXPECT_EQ(s.cuts.front().label(), "vertical, V");
    // A column line alone counts, and so does a header first line even without a value column. A
    // plot file's bare numbers do not.
    EXPECT_TRUE(lookslikesession(columns));
    EXPECT_TRUE(lookslikesession("# frequency: 144.3\r\ncut,kind,polarisation,azimuth,elevation,angle,dbm\r\n"));
    EXPECT_FALSE(lookslikesession("360\r\n1000.0\r\n"));
    // Columns in another order are read by their names.
    const Session reordered = parsesession("value,cut,kind,polarisation,azimuth,elevation,angle,dbm\n2,1,azimuth,H,0,0,0,\n4,1,azimuth,H,0,0,360,\n", "s.csv");
    EXPECT_EQ(reordered.cuts.front().value, (std::vector<double>{2, 4}));
}

}  // namespace
}  // namespace plpview
