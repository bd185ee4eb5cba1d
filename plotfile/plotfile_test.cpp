/*
 * Tests PlotFileWriter on disk. The fixture makes a fresh temporary folder the settings' Path, so
 * each part the writer writes can be read back from the single .tmp file beside the target before
 * the next step runs. The first test takes the steps readings, name, elements and polarisation in
 * that order. It checks that the target appears only after the last step, that plotfiletext gives
 * the same bytes, and that parseplotfile reads them back. The second test checks rescue after a
 * partial run, and that a writer destroyed unfinished leaves no file.
 */
#include "plotfile/plotfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/filetext.h"

namespace antscan {
namespace {

namespace fs = std::filesystem;

using testing::filetext;

class PlotWriting : public ::testing::Test {
protected:
    fs::path dir;
    // Npoints 3 and Ang "360"; Path stays empty here and is set in SetUp once the folder exists.
    PlotSettings settings{3, "360", "G4XYZ", ""};
    // The expected head below holds these exact digits, so the writer must print each value so
    // that it reads back as the same double.
    std::vector<double> values{1000.0, 501.18723362727246, 42.169650342858226};
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "antscan-plotfile-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and returns null on failure, which stops the test
        // before a Path pointing nowhere is used.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Path is glued straight before the file name, so the trailing slash is needed for the
        // files to land inside dir.
        settings.Path = dir.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Bytes written so far to the one temporary file beside the target.
    std::string pending() const {
        // The temporary name carries a process id and an attempt number, so it is found by its
        // extension.
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() == ".tmp") return filetext(e.path());
        }
        return "(no temporary file)";
    }
};

TEST_F(PlotWriting, EachPartOnDiskBeforeTheNextTheWholeUnderItsNameAtTheEnd) {
    // The first line, 2, is the reading count less one; the count 3 and five zero lines follow the
    // three readings, and the second of those zeros is the angle line.
    const std::string head = "2\r\n1000.0\r\n501.18723362727246\r\n42.169650342858226\r\n3\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    PlotFileWriter file(settings, "yagi", values);
    file.readings();
    EXPECT_EQ(pending(), head);
    file.name("My Yagi");
    const std::string stamp = file.answers().stamp;
    // The time of the run is unknown, so only the length is checked: 17 characters.
    EXPECT_EQ(stamp.size(), 17u) << stamp;  // dd/mm/yy hh:mm:ss
    EXPECT_EQ(pending(), head + "My Yagi\r\n0\r\nV3.2.8\r\nG4XYZ\r\n" + stamp + "\r\n");
    file.elements("5");
    // After elements only the temporary file exists; the target must not appear until polarisation
    // completes it.
    EXPECT_FALSE(fs::exists(dir / "yagi.PLP"));
    // Lower-case "h" still counts as horizontal.
    file.polarisation("h");
    const std::string whole = head + "My Yagi\r\n0\r\nV3.2.8\r\nG4XYZ\r\n" + stamp +
                              "\r\n\"        5\"\r\n\"Horizontal\"\r\n\"Not 180 plot\"\r\n";
    EXPECT_EQ(filetext(dir / "yagi.PLP"), whole);
    EXPECT_EQ(plotfiletext(settings, values, file.answers()), whole);
    // A single entry shows the temporary file was renamed onto the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    const PlotFile back = parseplotfile(whole, "yagi.PLP");
    EXPECT_EQ(back.readings, values);
    EXPECT_EQ(back.name, "My Yagi");
    EXPECT_EQ(back.elements, "5");
    EXPECT_EQ(back.polarisation, "Horizontal");
    EXPECT_EQ(back.date, stamp);
}

TEST_F(PlotWriting, RescueKeepsTheAnswersGivenSoFarAndLeavesNoTemporaryFile) {
    {
        PlotFileWriter file(settings, "yagi", values);
        file.readings();
        file.name("Quad");
        // Rescued after name only, the readings go beside the target under the first free recovery
        // name.
        const std::string saved = file.rescue();
        EXPECT_EQ(saved, settings.Path + "yagi-recovered.PLP");
        const PlotFile back = parseplotfile(filetext(saved), saved);
        EXPECT_EQ(back.name, "Quad");
        // An unanswered elements question reads back empty, and an unanswered polarisation reads
        // back as Vertical.
        EXPECT_EQ(back.elements, "");
        EXPECT_EQ(back.polarisation, "Vertical");
        EXPECT_EQ(back.date, file.answers().stamp);
    }
    {
        PlotFileWriter file(settings, "other", values);
        // The writer leaves scope here, and its destructor must remove its temporary file.
        file.readings();  // abandoned unfinished
    }
    EXPECT_FALSE(fs::exists(dir / "yagi.PLP"));
    EXPECT_FALSE(fs::exists(dir / "other.PLP"));
    // The single entry left is yagi-recovered.PLP.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace antscan
