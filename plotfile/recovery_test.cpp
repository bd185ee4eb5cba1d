/*
 * Tests saverecovery with relative paths. For each test the fixture moves the current folder into
 * a fresh temporary folder and restores it afterwards, so the second place tried, the current
 * folder, lies inside the test's folder.
 */
#include "plotfile/recovery.h"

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

class Recovery : public ::testing::Test {
protected:
    // Taken at construction, before SetUp changes folder, so that TearDown can return there before
    // removing dir.
    fs::path old = fs::current_path();
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "antscan-recovery-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old);
        fs::remove_all(dir);
    }
};

TEST_F(Recovery, ReadingsGoBesideTheTargetNeverOverAnotherFile) {
    fs::create_directory("plots");
    EXPECT_EQ(saverecovery("plots/yagi.PLP", "one\r\n"), "plots/yagi-recovered.PLP");
    // The first recovery name is now taken, so the second save gets the -2 suffix and leaves the
    // first file's bytes alone.
    EXPECT_EQ(saverecovery("plots/yagi.PLP", "two\r\n"), "plots/yagi-recovered-2.PLP");
    EXPECT_EQ(filetext("plots/yagi-recovered.PLP"), "one\r\n");
    EXPECT_EQ(filetext("plots/yagi-recovered-2.PLP"), "two\r\n");
    // A session file keeps its own extension; a dot in a folder's name is no extension.
    EXPECT_EQ(saverecovery("plots/yagi-session.csv", "rows\r\n"), "plots/yagi-session-recovered.csv");
    fs::create_directory("v1.5");
    EXPECT_EQ(saverecovery("v1.5/yagi", "three\r\n"), "v1.5/yagi-recovered.PLP");
}

TEST_F(Recovery, AFolderGoneSendsThemToTheCurrentFolder) {
    // The missing folder makes the first place fail, so the bare stem is saved in the current
    // folder, which is dir.
    EXPECT_EQ(saverecovery("gone/yagi.PLP", "bytes\r\n"), "yagi-recovered.PLP");
    EXPECT_EQ(filetext("yagi-recovered.PLP"), "bytes\r\n");
    // Nothing left behind but the file.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    // A single entry shows that the save in dir left no .tmp file behind.
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace antscan
