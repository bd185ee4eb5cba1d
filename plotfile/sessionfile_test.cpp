/*
 * Tests the session file's two ways through: sessiontext turns a header and rows into CR LF text,
 * and readsessiontable reads it back, strictly through parsesessionfile or leniently as plpview
 * does. The strict test writes a file and reads the same text back. The lenient test feeds loosely
 * edited text. Each reading test ends with broken texts and checks that the thrown runtime_error
 * names the file and the fault.
 */
#include "plotfile/sessionfile.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(SessionFile, HeaderThenOneRowPerValue) {
    SessionHeader h;
    h.frequency = "433.92";
    h.date = "15/12/26 16:40:00";
    h.mycall = "G4XYZ";
    // A header value holding CR LF is written with each of the two characters turned into a space,
    // so the value stays on its one "# key: value" line.
    h.antenna = "Yagi, 5 el\r\nsecond line";
    h.elements = "5";
    h.angles = "360";
    h.trot = "62";
    h.norm = "99";
    h.analyser = "TinySA basic";
    h.rotator = "Dummy rotator";
    h.start = "10";
    // Azimuth and elevation are written with two decimals, so 0.004 becomes 0.00 and 359.996
    // becomes 360.00. The angle keeps every digit. A polarisation of 0 and a missing dbm both
    // leave an empty cell.
    const std::vector<SessionRow> rows = {
        {1, "azimuth", 'H', 10, 0.004, 0, -70.25, 1000.0},
        {2, "vertical", 0, 359.996, -90, 180.0 / 289 * 7, std::nullopt, 0.0},
    };
    // The optional lines (noise, plan, cuts, measured) are empty here, so none of them is written
    // and the column line follows "# start:".
    EXPECT_EQ(sessiontext(h, rows),
              "# frequency: 433.92\r\n# date: 15/12/26 16:40:00\r\n# mycall: G4XYZ\r\n# antenna: Yagi, 5 el  second line\r\n"
              "# elements: 5\r\n# angles: 360\r\n# trot: 62\r\n# norm: 99\r\n# analyser: TinySA basic\r\n"
              "# rotator: Dummy rotator\r\n# start: 10\r\n"
              "cut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n"
              "1,azimuth,H,10.00,0.00,0,-70.25,1000.0\r\n"
              "2,vertical,,360.00,-90.00,4.359861591695502,,0.0\r\n");
    // The session file's name is the directory and base name with "-session.csv" appended.
    EXPECT_EQ(sessionfilename("plots/", "yagi"), "plots/yagi-session.csv");
}

// The lines that only some sessions carry, a cut without a rotator, and a level that must read back
// exactly (a resumed session carries its scale on from it); then the text read back as written.
TEST(SessionFile, OptionalLinesAndExactLevelsReadBack) {
    SessionHeader h;
    h.frequency = "145";
    h.noise = "-97.4";
    h.plan = "POINTS 290; NORM 99";
    // The level is written with enough digits that std::stod gives back the same double, though
    // the printed digits end differently from this literal.
    const double level = -71.23456789012345;
    const std::vector<SessionRow> rows = {{1, "azimuth", 0, std::nullopt, std::nullopt, 1.25, level, 999.5}};
    const std::string text = sessiontext(h, rows);
    // "# start:" is written even when empty; noise and plan follow it only because they are set
    // here.
    EXPECT_NE(text.find("# start: \r\n# noise: -97.4\r\n# plan: POINTS 290; NORM 99\r\ncut,"), std::string::npos) << text;
    EXPECT_EQ(text.find("# cuts:"), std::string::npos);
    // Without a rotator the azimuth and elevation cells are empty, as is the polarisation cell for
    // 0.
    EXPECT_NE(text.find("\r\n1,azimuth,,,,1.25,-71.23456789012344,999.5\r\n"), std::string::npos) << text;
    const SessionFile back = parsesessionfile(text, "yagi-session.csv");
    ASSERT_NE(back.value("noise"), nullptr);
    EXPECT_EQ(*back.value("noise"), "-97.4");
    EXPECT_EQ(back.value("cuts"), nullptr);
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(std::stod(back.rows[0][SessionColumn::dbm]), level);
    EXPECT_EQ(back.rows[0][SessionColumn::azimuth], "");
    EXPECT_EQ(back.rows[0][SessionColumn::value], "999.5");
    EXPECT_EQ(back.rows[0].line, 15);

    // The four strict failures are a short column line, text cut before its last CR LF, a row of 4
    // cells, and a file with no column line.
    const struct {
        std::string text, says;
    } broken[] = {
        {"# frequency: 145\r\ncut,kind\r\n", "yagi-session.csv: line 2 is not the column line"},
        {text.substr(0, text.size() - 2), "yagi-session.csv ends in the middle of line"},
        {text + "2,azimuth,,1\r\n", "does not hold 8 cells"},
        {"# frequency: 145\r\n", "yagi-session.csv holds no column line"},
    };
    for (const auto& b : broken) {
        try {
            parsesessionfile(b.text, "yagi-session.csv");
            // Reached only when a broken text was read without throwing.
            ADD_FAILURE() << "read " << b.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
}

TEST(SessionFile, LenientReadingFindsColumnsByName) {
    // The text has LF ends, an empty header value, a line without ": ", blank lines, reordered
    // columns with an extra one, and a column line ended by CR LF.
    const std::string text =
        "# frequency: 145\n# rotator: \n# odd line\n\nvalue,cut,extra,kind,polarisation,azimuth,elevation,angle,dbm\r\n"
        "1000.0,1,x,azimuth,H,,,0,-50\n\n3.5,1,y,azimuth,H,,,360,\n";
    const SessionFile file = readsessiontable(text, "s.csv", SessionReading::lenient);
    ASSERT_EQ(file.header.size(), 1u);  // an empty value and a line without ": " are left out
    EXPECT_EQ(*file.value("frequency"), "145");
    ASSERT_EQ(file.rows.size(), 2u);
    EXPECT_EQ(file.rows[0][SessionColumn::cut], "1");
    EXPECT_EQ(file.rows[0][SessionColumn::value], "1000.0");
    EXPECT_EQ(file.rows[0][SessionColumn::dbm], "-50");
    // An empty dbm cell is kept as an empty string, not dropped.
    EXPECT_EQ(file.rows[1][SessionColumn::angle], "360");
    EXPECT_EQ(file.rows[1].line, 8);
    // The strict reading takes none of that.
    EXPECT_THROW(readsessiontable(text, "s.csv", SessionReading::strict), std::runtime_error);

    // Lenient errors read "s.csv, line N: ...". These cases are a column line without "cut", one
    // without "dbm", a last row with no line end, a short row, no column line at all, and a
    // 5000-byte line over the 4096 limit.
    const struct {
        std::string text, says;
    } broken[] = {
        {"# a: b\nangle,value\n", "s.csv, line 2: expected the column line \"cut,kind,"},
        {"cut,kind,polarisation,azimuth,elevation,angle,value\n", "s.csv, line 1: the column line has no \"dbm\" column"},
        {"cut,kind,polarisation,azimuth,elevation,angle,dbm,value\n1,azimuth,H,,,0,,1", "s.csv, line 2: the last row has no line end"},
        {"cut,kind,polarisation,azimuth,elevation,angle,dbm,value\n1,azimuth\n", "s.csv, line 2: a row needs 8 cells, not 2"},
        {"# frequency: 145\n", "s.csv has no column line"},
        {"cut,kind,polarisation,azimuth,elevation,angle,dbm,value\n" + std::string(5000, 'x') + "\n", "s.csv, line 2: a line too long for a session file"},
    };
    for (const auto& b : broken) {
        try {
            readsessiontable(b.text, "s.csv", SessionReading::lenient);
            ADD_FAILURE() << "read " << b.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace antscan
