/*
 * Tests parseplotfile on text built in memory. layout assembles a complete file around the given
 * readings, count, angle and name, at the line positions the parser reads. Each fault case checks
 * that the error names the file and, where there is one, the line.
 */
#include "plotfile/plotfile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace antscan {
namespace {

// The angle lands three lines after the last reading (the parser's n+3): "180" gives a half-circle
// scan, anything else 360. The first line is always "2", so the readings must be three.
std::string layout(const std::string& readings, const std::string& count, const std::string& angle = "0",
                   const std::string& name = "My Yagi") {
    return "2\r\n" + readings + count + "\r\n0\r\n" + angle + "\r\n0\r\n0\r\n0\r\n" + name +
           "\r\n0\r\nV3.2.8\r\nG4XYZ\r\n15/12/26 04:47:50\r\n\"        5\"\r\n\"Horizontal\"\r\n\"Not 180 plot\"\r\n";
}

const std::string threereadings = "1000.0\r\n501.18723362727246\r\n42.169650342858226\r\n";

TEST(PlotFile, ReadsTheLayout) {
    const PlotFile p = parseplotfile(layout(threereadings, "3"), "a.PLP");
    EXPECT_EQ(p.readings, (std::vector<double>{1000.0, 501.18723362727246, 42.169650342858226}));
    EXPECT_EQ(p.scan, 360);
    EXPECT_EQ(p.name, "My Yagi");
    EXPECT_EQ(p.elements, "5");
    EXPECT_EQ(p.polarisation, "Horizontal");
    EXPECT_EQ(p.callsign, "G4XYZ");
    EXPECT_EQ(p.date, "15/12/26 04:47:50");
    EXPECT_EQ(parseplotfile(layout(threereadings, "3", "180"), "a.PLP").scan, 180);
    // A name from a Windows code page is shown in UTF-8.
    EXPECT_EQ(parseplotfile(layout(threereadings, "3", "0", "Quad f\xfcr 2m"), "a.PLP").name, "Quad f\xc3\xbcr 2m");
}

TEST(PlotFile, FaultsNameTheLine) {
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty file", "", "a.PLP: the file is empty"},
        {"first line not a count", "x\r\n", "a.PLP, line 1: \"x\" is not a reading count"},
        {"count of one reading", "0\r\n5\r\n", "a.PLP, line 1:"},
        {"too short", layout(threereadings, "3").substr(0, 40), "a.PLP: the file ends after line"},
        {"count does not match", layout(threereadings, "4"), "a.PLP, line 5: the count \"4\" does not match"},
        {"value not a number", layout("1000.0\r\nabc\r\n42.1\r\n", "3"), "a.PLP, line 3: \"abc\" is not a reading"},
        {"negative value", layout("1000.0\r\n-5\r\n42.1\r\n", "3"), "a.PLP, line 3:"},
        {"infinite value", layout("1000.0\r\ninf\r\n42.1\r\n", "3"), "a.PLP, line 3:"},
        {"text after the end", layout(threereadings, "3") + "more\r\n", "a.PLP, line 19: text after the last line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseplotfile(c.text, "a.PLP");
            // Reached only when parsing did not throw.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // A substring match, so a case may give just the part that names the file and line.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace antscan
