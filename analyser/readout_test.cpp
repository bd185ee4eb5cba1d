/*
 * Feeds traceunit, calcmode and unitname literal console replies. The unit is read from the first
 * trace line only, the 0x1D unit byte maps to the micro sign, and a mode line may carry leading
 * blanks.
 */
#include "analyser/readout.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(Readout, TheUnitAndTheTraceMathsAreReadFromTheConsolesReplies) {
    EXPECT_EQ(traceunit({"1: dBm -10.000000000 10.000000000 "}), "dBm");
    // With two trace lines, the first one wins.
    EXPECT_EQ(traceunit({"1: W -10.000000000 10.000000000 ", "2: W 0.000000000 10.000000000 "}), "W");
    // A trace number other than 1 still counts as a trace line.
    EXPECT_EQ(traceunit({"2: dB\x1dV 97.000000000 10.000000000 "}), "dB\x1dV");
    EXPECT_EQ(traceunit({}), std::nullopt);
    EXPECT_EQ(traceunit({"trace?"}), std::nullopt);
    EXPECT_EQ(traceunit({"usage: trace {dBm|dBmV|...}"}), std::nullopt);
    EXPECT_EQ(unitname("dB\x1dV"), "dB\xc2\xb5V");

    EXPECT_EQ(calcmode({"usage: calc [{trace#}] off|minh|maxh|maxd|aver4|aver16|aver|quasi", "OFF"}), "OFF");
    EXPECT_EQ(calcmode({"usage: calc [{trace#}] off|minh|maxh|...", "MAXH"}), "MAXH");
    EXPECT_EQ(calcmode({"usage: calc [{trace#}] off|minh|maxh|...", " AVER4"}), "AVER4");
    EXPECT_EQ(calcmode({"calc?"}), std::nullopt);
    EXPECT_EQ(calcmode({}), std::nullopt);
}

}  // namespace
}  // namespace antscan
