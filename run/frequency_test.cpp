/*
 * Tests readfrequency against two tables: answers it accepts, each with the MHz value and the
 * exact sweep-command text it must give, and answers it refuses, each with a fragment its error
 * must contain. Each row runs under a SCOPED_TRACE of the typed answer, so a failing row is named
 * in the output.
 */
#include "run/frequency.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace antscan {
namespace {

// An exponent moves the decimal point instead of computing a value: "4.3392e2" shifts two places
// to give "433.92", and "14500e-2" gives "145", with no trailing point or zeros. Plain digits such
// as "0145.500" keep their leading and trailing zeros.
TEST(Frequency, AnswersGoOutInTheFormTheAnalyserReads) {
    const struct {
        const char* typed;
        bool ultra;
        double mhz;
        const char* text;
    } cases[] = {
        {"433", false, 433, "433"},
        {"433.92", false, 433.92, "433.92"},
        {"1296", true, 1296, "1296"},
        {"145.", false, 145, "145."},       // plain digits go out exactly as typed
        {"0145.500", false, 145.5, "0145.500"},
        {" 145 \t", false, 145, "145"},     // blanks are not sent
        {"+145", false, 145, "145"},
        {"4.3392e2", false, 433.92, "433.92"},
        {"+4.3392E+2", false, 433.92, "433.92"},
        {"14500e-2", false, 145, "145"},
        {"1.5e-3", false, 0.0015, "0.0015"},
        {"12.5e1", false, 125, "125"},
        {"0.000433e6", false, 433, "433"},
        {"960", false, 960, "960"},
        {"5.3e3", true, 5300, "5300"},
        // Digits beyond what a double holds are moved, never rounded.
        {"1.23456789012345678901e2", true, 123.45678901234568, "123.456789012345678901"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Frequency f = readfrequency(c.typed, c.ultra);
        EXPECT_EQ(f.text, c.text);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so the long row's mhz matches the
        // nearest double while its text keeps every typed digit.
        EXPECT_DOUBLE_EQ(f.mhz, c.mhz);
    }
}

// Covers the "1e400" row, where the value overflows and the error quotes the answer as typed, and
// the "1e-70" row, whose shifted text is too long to send.
TEST(Frequency, AnswersTheAnalyserCannotTakeAreErrorsNamingTheRange) {
    const struct {
        const char* typed;
        bool ultra;
        const char* says;
    } cases[] = {
        {"145 MHz", false, "\"145 MHz\" is not a number of MHz"},
        {"abc", true, "\"abc\" is not a number of MHz"},
        {"", true, "is not a number"},
        {"0", false, "0 MHz is outside the range of the TinySA basic model (above 0 MHz up to 960 MHz)"},
        {"-145", false, "-145 MHz is outside the range of the TinySA basic model"},
        {"960.001", false, "960.001 MHz is outside the range of the TinySA basic model"},
        {"960.0000001", false, "the frequency 960.0000001 MHz is outside the range of the TinySA basic model"},
        {"0e5", true, "0 MHz is outside the range of the TinySA Ultra (above 0 MHz)"},
        {"-1", true, "outside the range of the TinySA Ultra"},
        {"1e400", true, "\"1e400\" is outside the range"},
        {"1e-400", true, "outside the range"},  // reads as zero
        {"1e-70", true, "more digits than the analyser's command line can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        try {
            readfrequency(c.typed, c.ultra);
            // Reaching this line means readfrequency returned when it should have thrown.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // Matches a substring, so each row gives only the part of the message it checks. Any
            // exception other than runtime_error escapes the loop and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace antscan
