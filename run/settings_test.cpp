/*
 * Checks parsesettings and readsettings against one complete settings text, varied by replacing,
 * removing or appending lines. Accepted variants are read back through pointers to ScanSettings
 * members. For refused variants, the thrown message is searched for an expected fragment. Cases
 * run in loops under SCOPED_TRACE so that a failure names its case. Later blocks cover the
 * optional [ROTATOR] section with its plan of cuts, and the NOISEFLOOR flag.
 */
#include "run/settings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace antscan {
namespace {

const std::string good =
    "[PORTS]\n"
    "TSAPORT = /dev/ttyACM0\n"
    "[TSA]\n"
    "ULTRA = False\n"
    "POINTS = 450\n"
    "NORM = 99\n"
    "ANGLES = 360\n"
    "TROT = 60\n"
    "[POLPLT]\n"
    "MYCALL = G4XYZ\n"
    "PATH = plots/\n";

TEST(Settings, ReadsEveryKey) {
    const ScanSettings s = parsesettings(good, "Skellarith.config");
    EXPECT_EQ(s.TSAPORT, "/dev/ttyACM0");
    EXPECT_FALSE(s.ultra);
    EXPECT_EQ(s.Npoints, 450);
    EXPECT_EQ(s.Nlevel, 99);
    EXPECT_EQ(s.Ang, "360");
    EXPECT_EQ(s.Trot, "60");
    // trotseconds is derived from TROT, since no rotator section is present.
    EXPECT_EQ(s.trotseconds, 60);
    EXPECT_EQ(s.Mycall, "G4XYZ");
    EXPECT_EQ(s.Path, "plots/");
}

// field points at a string member of ScanSettings, so one loop can check whichever field a case
// changes.
struct Accepted {
    const char* name;
    std::string text;
    std::string ScanSettings::*field;
    std::string expected;
};

TEST(Settings, SyntaxThatReads) {
    // Replaces the first occurrence of from in good; from must occur there.
    auto with = [](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // Rewrites each LF as the given ending, to try CR LF and lone CR files with the same content.
    auto crlf = [](std::string t, const char* end) {
        std::string out;
        for (char c : t) {
            if (c == '\n') out += end;
            else out += c;
        }
        return out;
    };
    // "inline comment kept as text" shows that ; starts a comment only at the start of a line.
    // "unknown section ignored" holds because parsesettings looks up only the sections it names.
    const Accepted cases[] = {
        {"colon separator", with("MYCALL = G4XYZ", "MYCALL: G4XYZ"), &ScanSettings::Mycall, "G4XYZ"},
        {"lower-case key", with("MYCALL = G4XYZ", "mycall=G4XYZ"), &ScanSettings::Mycall, "G4XYZ"},
        {"mixed-case key", with("MYCALL = G4XYZ", "MyCall = G4XYZ"), &ScanSettings::Mycall, "G4XYZ"},
        {"blanks and tabs around", with("TROT = 60", " \t TROT \t=  30 \t"), &ScanSettings::Trot, "30"},
        {"inline comment kept as text", with("MYCALL = G4XYZ", "MYCALL = G4XYZ ; me"), &ScanSettings::Mycall, "G4XYZ ; me"},
        {"separator inside value", with("PATH = plots/", "PATH = C:\\plots\\"), &ScanSettings::Path, "C:\\plots\\"},
        {"first separator splits", with("TSAPORT = /dev/ttyACM0", "TSAPORT = a=b:c"), &ScanSettings::TSAPORT, "a=b:c"},
        {"empty value", with("PATH = plots/", "PATH ="), &ScanSettings::Path, ""},
        {"comments and blank lines", "# a comment\n; another\n\n   \n" + good, &ScanSettings::Mycall, "G4XYZ"},
        {"CR LF line ends", crlf(good, "\r\n"), &ScanSettings::Path, "plots/"},
        {"CR line ends", crlf(good, "\r"), &ScanSettings::Path, "plots/"},
        {"no final line end", good.substr(0, good.size() - 1), &ScanSettings::Path, "plots/"},
        {"ANGLES with blanks", with("ANGLES = 360", "ANGLES =  180  "), &ScanSettings::Ang, "180"},
        {"unknown section ignored", good + "[EXTRA]\nX = 1\n", &ScanSettings::Mycall, "G4XYZ"},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        ScanSettings s;
        // On a throw, ASSERT_NO_THROW returns from the whole test, so the cases after the failing
        // one are not run.
        ASSERT_NO_THROW(s = parsesettings(c.text, "Skellarith.config"));
        EXPECT_EQ(s.*(c.field), c.expected);
    }
}

// Signs and leading zeros are accepted, and INT64_MIN reads exactly; 12 is the length of "POINTS =
// 450".
TEST(Settings, WholeNumbers) {
    auto points = [](const std::string& v) {
        std::string t = good;
        t.replace(t.find("POINTS = 450"), 12, "POINTS = " + v);
        return parsesettings(t, "Skellarith.config").Npoints;
    };
    EXPECT_EQ(points("+12"), 12);
    EXPECT_EQ(points("-3"), -3);
    EXPECT_EQ(points("0007"), 7);
    EXPECT_EQ(points("-9223372036854775808"), INT64_MIN);
}

// ULTRA marks the Ultra only as exactly True; anything else is the basic model.
TEST(Settings, UltraOnlyForExactlyTrue) {
    const struct {
        const char* value;
        bool ultra;
    } cases[] = {{"True", true}, {"true", false}, {"TRUE", false}, {"False", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string t = good;
        // 13 is the length of "ULTRA = False".
        t.replace(t.find("ULTRA = False"), 13, std::string("ULTRA = ") + c.value);
        EXPECT_EQ(parsesettings(t, "Skellarith.config").ultra, c.ultra);
    }
}

struct Rejected {
    const char* name;
    std::string text;
    std::string message;  // the whole message must contain this
};

// Each case must throw a runtime_error containing its fragment; returning without a throw is
// recorded with ADD_FAILURE. Empty text stands in for a missing file because it has no sections,
// and [PORTS] is looked up first.
TEST(Settings, FaultsNameFileLineOrKey) {
    // Erases the first occurrence of line; calls nest to remove two lines at once.
    auto without = [](std::string t, const std::string& line) { return t.erase(t.find(line), line.size()); };
    auto with = [](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const Rejected cases[] = {
        {"missing file reads as empty", "", "Skellarith.config: section [PORTS] is missing"},
        {"lower-case section", with("[TSA]", "[tsa]"), "Skellarith.config: section [TSA] is missing"},
        {"first missing key in lookup order", without(without(good, "MYCALL = G4XYZ\n"), "ULTRA = False\n"),
         "Skellarith.config: key ULTRA is missing from section [TSA]"},
        {"missing PATH", with("PATH = plots/\n", ""), "key PATH is missing from section [POLPLT]"},
        {"POINTS with a point", with("POINTS = 450", "POINTS = 450.0"),
         "the value \"450.0\" of key POINTS in section [TSA] is not a valid whole number"},
        {"POINTS empty", with("POINTS = 450", "POINTS ="), "key POINTS in section [TSA] is not a valid whole number"},
        {"NORM not numeric", with("NORM = 99", "NORM = high"), "key NORM in section [TSA] is not a valid whole number"},
        {"NORM out of range", with("NORM = 99", "NORM = 99999999999999999999"), "is not a valid whole number"},
        {"line without separator", with("ANGLES = 360", "ANGLES 360"),
         "Skellarith.config, line 7: malformed line \"ANGLES 360\""},
        {"key without name", with("ANGLES = 360", "= 360"), "Skellarith.config, line 7: malformed line"},
        {"unclosed section", with("[POLPLT]", "[POLPLT"), "Skellarith.config, line 9: malformed section header"},
        {"setting before any section", "X = 1\n" + good, "Skellarith.config, line 1: setting \"X\" stands before"},
        {"section twice", good + "[TSA]\n", "line 12: section [TSA] appears a second time (first on line 3)"},
        {"key twice, other case", with("NORM = 99", "NORM = 99\nnorm = 98"),
         "line 7: key norm appears a second time in section [TSA] (first on line 6)"},
        // Without a rotator the operator times the scan, but TROT is still whole seconds: refused at
        // once, not after the set-up and the go-ahead.
        {"scan time with a comment", with("TROT = 60", "TROT = 60 ; s"),
         "Skellarith.config: the scan time TROT \"60 ; s\" in section [TSA] is not a whole number of seconds"},
        {"scan time not whole", with("TROT = 60", "TROT = 60.5"), "TROT \"60.5\" in section [TSA]"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parsesettings(c.text, "Skellarith.config");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A newcomer started where there is no settings file is told where it is looked for, not sent
// looking inside a file that is not there.
TEST(Settings, MissingFileSaysWhereSettingsAreReadFrom) {
    // The folder does not exist, so the file does not either, and the message must say so instead
    // of reporting an unreadable file.
    try {
        readsettings("no-such-dir/Skellarith.config");
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // rfind from position 0 tests that the message begins with the file name.
        EXPECT_EQ(what.rfind("no-such-dir/Skellarith.config is not in this folder (", 0), 0u) << what;
        EXPECT_NE(what.find("antscan reads its settings from the folder it is started in; a commented sample is "),
                  std::string::npos)
            << what;
        // The message must fit on one line.
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace antscan

namespace antscan {
namespace {

TEST(Settings, APlanOfCutsIsRead) {
    // "30,-15.5" shows that a missing blank after the comma is fine, and that negative elevations
    // are kept.
    const std::string text =
        "[PORTS]\nTSAPORT = COM4\n[TSA]\nULTRA = False\nPOINTS = 290\nNORM = 99\nANGLES = 360\nTROT = 62\n"
        "[POLPLT]\nMYCALL = G4XYZ\nPATH =\n[ROTATOR]\nROTCTLD = localhost:4533\nPOLARISATIONS = H, V\n"
        "ELEVATIONS = 0, 30,-15.5\nVERTICAL = True\n";
    const ScanSettings s = parsesettings(text, "Skellarith.config");
    ASSERT_TRUE(s.rotator);
    EXPECT_EQ(s.rotator->polarisations, "HV");
    EXPECT_EQ(s.rotator->elevations, (std::vector<double>{0, 30, -15.5}));
    EXPECT_TRUE(s.rotator->vertical);
    EXPECT_TRUE(s.rotator->planned());
    // Cutting the text before POLARISATIONS leaves [ROTATOR] with only ROTCTLD, so the rotator
    // exists but planned() is false.
    const ScanSettings plain = parsesettings(text.substr(0, text.find("POLARISATIONS")), "Skellarith.config");
    EXPECT_FALSE(plain.rotator->planned());
}

TEST(Settings, RotatorSectionIsOptionalAndChecked) {
    const std::string base =
        "[PORTS]\nTSAPORT = COM4\n[TSA]\nULTRA = False\nPOINTS = 290\nNORM = 99\nANGLES = 360\nTROT = 62\n"
        "[POLPLT]\nMYCALL = G4XYZ\nPATH =\n";
    EXPECT_FALSE(parsesettings(base, "Skellarith.config").rotator);

    const struct {
        const char* name;
        std::string extra;  // appended
        // 22 is the length of "ANGLES = 360\nTROT = 62", the two lines that tsa replaces.
        std::string tsa;    // replaces "ANGLES = 360\nTROT = 62" when set
        const char* host;
        const char* port;
        double start, angle;
    } accepted[] = {
        {"host and port", "[ROTATOR]\nROTCTLD = localhost:4533\n", "", "localhost", "4533", 0, 360},
        {"start given", "[ROTATOR]\nrotctld: 192.168.1.5:4533\nSTART = 90.5\n", "", "192.168.1.5", "4533", 90.5, 360},
        {"IPv6 address", "[ROTATOR]\nROTCTLD = [::1]:4533\nSTART = -45\n", "", "::1", "4533", -45, 360},
        {"half circle", "[ROTATOR]\nROTCTLD = rotor:1\n", "ANGLES = 180\nTROT = 30", "rotor", "1", 0, 180},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name);
        std::string text = base + c.extra;
        if (!c.tsa.empty()) text.replace(text.find("ANGLES = 360\nTROT = 62"), 22, c.tsa);
        const ScanSettings s = parsesettings(text, "Skellarith.config");
        ASSERT_TRUE(s.rotator);
        EXPECT_EQ(s.rotator->host, c.host);
        EXPECT_EQ(s.rotator->port, c.port);
        EXPECT_EQ(s.rotator->start, c.start);
        EXPECT_EQ(s.rotator->angle, c.angle);
    }

    const struct {
        const char* name;
        std::string extra;
        std::string tsa;
        const char* says;
    } refused[] = {
        {"no address", "[ROTATOR]\nSTART = 0\n", "", "key ROTCTLD is missing from section [ROTATOR]"},
        {"no port", "[ROTATOR]\nROTCTLD = localhost\n", "", "\"localhost\" of key ROTCTLD in section [ROTATOR] is not a host and port"},
        {"port out of range", "[ROTATOR]\nROTCTLD = localhost:65536\n", "", "key ROTCTLD"},
        {"port not a number", "[ROTATOR]\nROTCTLD = localhost:rot\n", "", "key ROTCTLD"},
        {"bare IPv6", "[ROTATOR]\nROTCTLD = ::1:4533\n", "", "key ROTCTLD"},
        {"start not a number", "[ROTATOR]\nROTCTLD = localhost:4533\nSTART = north\n", "", "\"north\" of key START"},
        {"angles not degrees", "[ROTATOR]\nROTCTLD = localhost:4533\n", "ANGLES = full\nTROT = 62", "\"full\" of key ANGLES"},
        {"angles beyond a turn", "[ROTATOR]\nROTCTLD = localhost:4533\n", "ANGLES = 720\nTROT = 62", "key ANGLES"},
        // Only the exact texts mark the plot as a half or a whole circle.
        {"a quarter turn", "[ROTATOR]\nROTCTLD = localhost:4533\n", "ANGLES = 90\nTROT = 62", "must be 180 or 360"},
        {"three quarters", "[ROTATOR]\nROTCTLD = localhost:4533\n", "ANGLES = 270\nTROT = 62", "\"270\" of key ANGLES"},
        {"half circle as a real", "[ROTATOR]\nROTCTLD = localhost:4533\n", "ANGLES = 180.0\nTROT = 62", "\"180.0\" of key ANGLES in section [TSA] must be 180 or 360"},
        {"scan time not whole", "[ROTATOR]\nROTCTLD = localhost:4533\n", "ANGLES = 360\nTROT = 60.5", "\"60.5\" of key TROT"},
        {"section twice", "[ROTATOR]\nROTCTLD = a:1\n[ROTATOR]\nROTCTLD = b:2\n", "", "line 14: section [ROTATOR] appears a second time"},
        {"polarisation not H or V", "[ROTATOR]\nROTCTLD = a:1\nPOLARISATIONS = H, X\n", "", "\"H, X\" of key POLARISATIONS in section [ROTATOR] must be H, V or H, V"},
        {"polarisation twice", "[ROTATOR]\nROTCTLD = a:1\nPOLARISATIONS = V, V\n", "", "key POLARISATIONS"},
        {"elevation not a number", "[ROTATOR]\nROTCTLD = a:1\nELEVATIONS = 0, up\n", "", "\"0, up\" of key ELEVATIONS in section [ROTATOR] is not a list"},
        {"elevation left empty", "[ROTATOR]\nROTCTLD = a:1\nELEVATIONS = 0,,30\n", "", "key ELEVATIONS"},
        {"elevation twice", "[ROTATOR]\nROTCTLD = a:1\nELEVATIONS = 0, 30, 30.0\n", "", "names the elevation 30.0 twice"},
        {"vertical not True or False", "[ROTATOR]\nROTCTLD = a:1\nVERTICAL = yes\n", "", "\"yes\" of key VERTICAL in section [ROTATOR] must be True or False"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::string text = base + c.extra;
        if (!c.tsa.empty()) text.replace(text.find("ANGLES = 360\nTROT = 62"), 22, c.tsa);
        try {
            parsesettings(text, "Skellarith.config");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // Every rotator fault message also begins with the file name.
            EXPECT_EQ(std::string(e.what()).rfind("Skellarith.config", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace antscan

namespace antscan {
namespace {

TEST(Settings, NoiseFloorIsAskedForInTheTsaSection) {
    // '@' marks where an optional line goes inside [TSA] after TROT; with("") removes the mark.
    const std::string base =
        "[PORTS]\nTSAPORT = COM4\n[TSA]\nULTRA = False\nPOINTS = 290\nNORM = 99\nANGLES = 360\nTROT = 62\n@"
        "[POLPLT]\nMYCALL = G4XYZ\nPATH =\n";
    auto with = [&](const std::string& line) {
        std::string text = base;
        text.replace(text.find('@'), 1, line);
        return text;
    };
    EXPECT_FALSE(parsesettings(with(""), "Skellarith.config").noisefloor);
    EXPECT_FALSE(parsesettings(with("NOISEFLOOR = False\n"), "Skellarith.config").noisefloor);
    EXPECT_TRUE(parsesettings(with("NOISEFLOOR = True\n"), "Skellarith.config").noisefloor);
    try {
        parsesettings(with("NOISEFLOOR = yes\n"), "Skellarith.config");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // EXPECT_STREQ checks the whole message, not just a fragment.
        EXPECT_STREQ(e.what(), "Skellarith.config: the value \"yes\" of key NOISEFLOOR in section [TSA] must be True or False");
    }
}

}  // namespace
}  // namespace antscan
