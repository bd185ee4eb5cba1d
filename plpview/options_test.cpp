/*
 * Checks the command line in stages. First, parseoptions refuses each bad value with its sentence,
 * or gives the usage text. Second, every option lands in its own field. Third, choose turns
 * accepted Options and a session flag into the expected mode or refusal; plotfloorgiven is checked
 * last. Arguments are written as one line and split into words, so no case holds an empty word or
 * one with spaces.
 */
#include "plpview/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace plpview {
namespace {

// Splits on whitespace; an empty line gives no words, which parseoptions refuses for want of a
// file.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Each value is read and checked as it comes; a wrong one stops the reading with its sentence, an
// option plpview does not know (or one without its value) with the usage text ("").
TEST(PlpviewOptions, ValuesAreCheckedAsTheyAreRead) {
    // "--reference-gain" alone has no value, so it is read as an unknown option. "--version a.PLP"
    // fails because --version counts only alone. "--csv --common" and "" name no file. "--gain x
    // --noise y" shows that reading stops at the first bad value.
    const struct {
        const char* args;
        const char* refusal;
    } cases[] = {
        {"--reference-gain abc a.PLP", "the reference gain \"abc\" is not a number of dBi"},
        {"--reference-gain inf a.PLP", "the reference gain \"inf\" is not a number of dBi"},
        {"--gain x a.PLP", "the gain \"x\" is not a number"},
        {"--frequency 0 a.PLP", "the frequency \"0\" is not a number"},
        {"--frequency -5 a.PLP", "the frequency \"-5\" is not a number"},
        {"--noise x a.PLP", "the noise floor \"x\" is not a level in dBm (--noise DBM)"},
        {"--norm nan a.PLP", "the NORM \"nan\" is not a level in dBm (--norm N)"},
        {"--polarisation X a.PLP", "the polarisation \"X\" is neither H nor V"},
        {"--model-front east a.PLP", "the model's front \"east\" is not an angle in degrees"},
        {"--model-elevation 90.5 a.PLP", "the model's take-off angle \"90.5\" is not an angle from -90 to 90 degrees"},
        {"--model-elevation -91 a.PLP", "the model's take-off angle \"-91\" is not an angle from -90 to 90 degrees"},
        // The first wrong value is the one named.
        {"--gain x --noise y a.PLP", "the gain \"x\" is not a number"},
        {"--bogus a.PLP", ""},
        {"a.PLP -o", ""},
        {"--reference-gain", ""},
        {"--version a.PLP", ""},
        {"--csv --common", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const Parsed p = parseoptions(words(c.args));
        // Every case must be refused; an empty expected sentence checks that the usage text, not a
        // reason, is what is given.
        EXPECT_TRUE(p.refused) << c.args;
        EXPECT_EQ(p.refusal, c.refusal) << c.args;
    }
}

TEST(PlpviewOptions, EveryOptionLandsInItsField) {
    // The negative values -97.4, -20 and -90 are taken as values because the word after a valued
    // option is always consumed. That the combination draws nothing does not matter here, since
    // parseoptions checks no rule between options.
    const Parsed p = parseoptions(words("--csv --common --mirror --reference-gain 2.15 -o out.svg --msi x.msi --gain 7.5 "
                                        "--frequency 433.92 --noise -97.4 --norm -20 --polarisation V --model m.out "
                                        "--model-front -90 --model-elevation 30 a.PLP b.PLP"));
    ASSERT_FALSE(p.refused) << p.refusal;
    const Options& o = p.options;
    // Files keep the order they were given in.
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.PLP", "b.PLP"}));
    EXPECT_TRUE(o.csv && o.common && o.mirror && !o.version);
    // Comparing the optional with a plain number fails when the optional is empty.
    EXPECT_EQ(o.referencegain, 2.15);
    EXPECT_EQ(o.output, "out.svg");
    EXPECT_EQ(o.msi, "x.msi");
    EXPECT_EQ(o.gain, 7.5);
    EXPECT_EQ(o.mhz, 433.92);
    EXPECT_EQ(o.noise, -97.4);
    EXPECT_EQ(o.norm, -20);
    EXPECT_EQ(o.polarisation, "V");
    EXPECT_EQ(o.model, "m.out");
    EXPECT_EQ(o.front, -90);
    EXPECT_EQ(o.elevation, 30);

    // With no option given, every optional stays empty; elevation in particular is unset rather
    // than 0.
    const Parsed plain = parseoptions(words("a.PLP"));
    ASSERT_FALSE(plain.refused);
    EXPECT_FALSE(plain.options.elevation.has_value());
    EXPECT_FALSE(plain.options.noise || plain.options.norm || plain.options.gain || plain.options.mhz || plain.options.referencegain);
    // A braced list passes the single word without going through words().
    EXPECT_TRUE(parseoptions({"--version"}).options.version);
}

// The rules between options: a refusal before any file is read, else the mode (the usage text for
// a combination that draws nothing).
TEST(PlpviewOptions, TheRulesChooseOneMode) {
    // Each line must first pass parseoptions, so only the rules between options are tested. The
    // session flag is given by hand, since nothing here reads the file. The cases that expect a
    // refusal also expect Mode::usage, the default a refused Choice keeps.
    const struct {
        const char* args;
        bool session;
        // "--model m.out --csv s.csv" still gives a session, since the session test comes before
        // the model one. "--noise -80 s.csv" is accepted because a session needs no --norm.
        // "--common s.csv" falls through to files.
        Mode mode;
        const char* refusal;
    } cases[] = {
        {"a.PLP", false, Mode::files, ""},
        {"a.PLP b.PLP", false, Mode::files, ""},
        {"--common a.PLP", false, Mode::files, ""},
        {"--model m.out a.PLP", false, Mode::model, ""},
        {"--model m.out --csv a.PLP", false, Mode::usage, ""},
        {"--model m.out a.PLP b.PLP", false, Mode::files, ""},
        {"--model m.out --reference-gain 2 a.PLP", false, Mode::files, ""},
        {"--noise -80 --norm -20 a.PLP", false, Mode::files, ""},
        {"--polarisation H a.PLP", false, Mode::usage, ""},
        {"--msi x.msi a.PLP b.PLP", false, Mode::planet, ""},
        {"--msi x.msi a.PLP", false, Mode::usage, ""},
        {"--msi x.msi --common a.PLP b.PLP", false, Mode::usage, ""},
        {"--msi x.msi --common --reference-gain 2 r.PLP h.PLP v.PLP", false, Mode::referencedplanet, ""},
        {"--msi x.msi --reference-gain 2 r.PLP h.PLP v.PLP", false, Mode::usage, ""},
        {"--msi x.msi --model m.out a.PLP b.PLP", false, Mode::usage, ""},
        {"--msi x.msi --csv a.PLP b.PLP", false, Mode::usage, ""},
        {"--msi x.msi --polarisation H a.PLP b.PLP", false, Mode::usage, ""},
        {"s.csv", true, Mode::session, ""},
        {"--model m.out --csv s.csv", true, Mode::session, ""},
        {"--common s.csv", true, Mode::files, ""},
        {"--polarisation H s.csv", true, Mode::usage, ""},
        {"--msi x.msi --polarisation H s.csv", true, Mode::sessionplanet, ""},
        {"--msi x.msi --csv --common s.csv", true, Mode::sessionplanet, ""},
        {"--noise -80 s.csv", true, Mode::session, ""},
        {"--model-elevation 10 s.csv", true, Mode::usage,
         "--model-elevation reads a .PLP file's cut; s.csv is a session, whose cuts give their own elevations"},
        {"--model-elevation 10 --norm -20 s.csv", true, Mode::usage,
         "--model-elevation reads a .PLP file's cut; s.csv is a session, whose cuts give their own elevations"},
        {"--norm -20 --noise -80 --msi x.msi s.csv", true, Mode::usage,
         "--norm gives the NORM of .PLP files; s.csv is a session, whose rows give their levels in dBm"},
        {"--norm -20 a.PLP", false, Mode::usage, "--norm N places the noise floor on the .PLP files' scale: give --noise DBM with it"},
        {"--noise -80 --msi x.msi a.PLP b.PLP", false, Mode::usage,
         "--noise with .PLP files needs --norm N, the fixed NORM in dBm they were measured with"},
        {"--noise -80 --norm 99 a.PLP", false, Mode::usage,
         "--norm 99 scales each file to its own strongest reading, whose level in dBm is not known: --noise needs the fixed "
         "NORM the files were measured with"},
    };
    for (const auto& c : cases) {
        const Parsed p = parseoptions(words(c.args));
        // ASSERT ends the test at a line parseoptions rejects, instead of passing its default
        // Options to choose.
        ASSERT_FALSE(p.refused) << c.args;
        const Choice choice = choose(p.options, c.session);
        EXPECT_EQ(choice.refusal, c.refusal) << c.args;
        // Modes are compared as ints so that a failure prints both as numbers.
        EXPECT_EQ(static_cast<int>(choice.mode), static_cast<int>(c.mode)) << c.args;
    }
}

TEST(PlpviewOptions, AFloorOnPlotFilesNeedsTheNormAndNoSession) {
    // Only the first call places a floor. The others give false for --noise without --norm, for a
    // session flagged true despite both options, and for no option at all.
    EXPECT_TRUE(plotfloorgiven(parseoptions(words("--noise -80 --norm -20 a.PLP")).options, false));
    EXPECT_FALSE(plotfloorgiven(parseoptions(words("--noise -80 a.PLP")).options, false));
    EXPECT_FALSE(plotfloorgiven(parseoptions(words("--noise -80 --norm -20 s.csv")).options, true));
    EXPECT_FALSE(plotfloorgiven(parseoptions(words("a.PLP")).options, false));
}

}  // namespace
}  // namespace plpview
