#include "analyser/link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/ptypair.h"

namespace antscan {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class LinkOverPty : public ::testing::Test {
protected:
    testing::PtyPair pty;
    Link link = openlink(pty.slavename);
    ~LinkOverPty() override { closelink(link); }
};

TEST_F(LinkOverPty, CommandGoesOutAsUtf8WithCrLfAndEchoIsDropped) {
    pty.send("sweep cw 145\xc2\xb5M 450\r\nch> ");
    sendcmd(link, "sweep cw 145\xc2\xb5M 450");
    EXPECT_EQ(pty.received(), "sweep cw 145\xc2\xb5M 450\r\n");
    // The prompt without a line end stays for the next read, which then ends at the gap.
    EXPECT_EQ(readline(link), "ch> ");
}

TEST_F(LinkOverPty, CommandsWhoseEchoHasArrivedCostNoTimeout) {
    // Ten time-outs would take a second; ten echoes already waiting take next to nothing.
    for (int i = 0; i < 10; ++i) pty.send("rbw " + std::to_string(i) + "\r\nch> ");
    const auto start = Clock::now();
    for (int i = 0; i < 10; ++i) sendcmd(link, "rbw " + std::to_string(i));
    EXPECT_LT(Clock::now() - start, 500ms);
}

TEST_F(LinkOverPty, MissingEchoCostsOneTimeout) {
    const auto start = Clock::now();
    sendcmd(link, "rbw 10");
    const auto spent = Clock::now() - start;
    EXPECT_GE(spent, 95ms);
    EXPECT_LT(spent, 500ms);
    EXPECT_EQ(pty.received(), "rbw 10\r\n");
}

TEST_F(LinkOverPty, WatchingThePortNeverEndsBeforeItsMoment) {
    // Waits ending a fraction of a millisecond from a whole one: none may end early.
    for (const auto wait : {1500us, 2300us, 700us, 10900us}) {
        const auto until = Clock::now() + wait;
        watchuntil(link, until);
        EXPECT_GE(Clock::now(), until) << "a wait of " << wait.count() << " us";
    }
}

TEST_F(LinkOverPty, OnceTheAnalyserEchoesEveryCommandEndsAtItsOwnEcho) {
    // A greeting waiting at open, a surplus reply line and a double prompt: the analyser's
    // replies for three commands, all there before the first command goes out.
    pty.send("\r\ntinySA Shell\r\nch> mode low input\r\nch> rbw 10\r\nsurplus\r\nch> ch> data 2\r\n-60\r\nch> ");
    sendcmd(link, "mode low input");  // passes over the greeting to its own echo
    EXPECT_TRUE(link.echoes);
    sendcmd(link, "rbw 10");
    sendcmd(link, "data 2");  // meets the earlier echoes, and then its own
    EXPECT_TRUE(link.echoes);
    EXPECT_TRUE(link.prompts);
    EXPECT_EQ(readline(link), "-60\r\n");
    EXPECT_EQ(readline(link, true), "ch> ");
}

TEST_F(LinkOverPty, AnAnalyserNeverSeenToEchoCostsOneLinePerCommand) {
    pty.send("-60\r\n-61\r\n");
    sendcmd(link, "data 2");
    EXPECT_FALSE(link.echoes);
    EXPECT_EQ(readline(link), "-61\r\n");
}

TEST_F(LinkOverPty, APromptWaitingAloneComesBackAtOnceWhenAskedFor) {
    pty.send("-60\r\nch> ch> ");
    EXPECT_EQ(readline(link, true), "-60\r\n");
    const auto start = Clock::now();
    EXPECT_EQ(readline(link, true), "ch> ");
    EXPECT_LT(Clock::now() - start, 90ms);
    // Without asking, a prompt is a line ended by the gap after it.
    pty.send("ch> ");
    EXPECT_EQ(readline(link), "ch> ");
}

TEST_F(LinkOverPty, SeveralReplyLinesAreTakenOneAtATime) {
    pty.send("rbw 10\r\nextra one\r\nextra two\nch> ");
    sendcmd(link, "rbw 10");
    EXPECT_EQ(readline(link), "extra one\r\n");
    EXPECT_EQ(readline(link), "extra two\n");
    EXPECT_EQ(readline(link), "ch> ");
    const auto start = Clock::now();
    EXPECT_EQ(readline(link), "");
    EXPECT_GE(Clock::now() - start, 95ms);
}

TEST_F(LinkOverPty, LineArrivingInPiecesIsJoinedAndAGapEndsIt) {
    std::thread analyser([&] {
        pty.send("-87");
        std::this_thread::sleep_for(60ms);  // shorter than the time-out: same line
        pty.send(".5\r\n-6");
        std::this_thread::sleep_for(300ms);  // longer: the partial line is returned
        pty.send("0\r\n");
    });
    EXPECT_EQ(readline(link), "-87.5\r\n");
    EXPECT_EQ(readline(link), "-6");
    analyser.join();
    EXPECT_EQ(readline(link), "0\r\n");
}

TEST_F(LinkOverPty, OverlongLineIsDroppedAndTheNextLineReads) {
    // A pty holds only a few KiB, so the analyser writes from its own thread.
    std::thread analyser([&] { pty.send(std::string(20 * maxreplyline, '7') + "\r\n-60\r\n"); });
    EXPECT_EQ(readline(link), "");
    EXPECT_EQ(readline(link), "-60\r\n");
    analyser.join();
    EXPECT_LE(link.rx.capacity(), 4 * maxreplyline + 8192);
}

TEST_F(LinkOverPty, FlushKeepsReceivedBytes) {
    pty.send("data 2\r\n-60\r\n");
    std::this_thread::sleep_for(20ms);
    flush(link);
    EXPECT_EQ(readline(link), "data 2\r\n");
    EXPECT_EQ(readline(link), "-60\r\n");
}

TEST_F(LinkOverPty, HangUpEndsWithAnErrorNamingThePort) {
    pty.send("-60\r\n");
    EXPECT_EQ(readline(link), "-60\r\n");
    pty.hangup();
    const auto start = Clock::now();
    try {
        readline(link);
        ADD_FAILURE() << "a hang-up must not read as silence";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(pty.slavename), std::string::npos) << e.what();
    }
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST(Link, PortInUseOrAbsentFailsToOpen) {
    testing::PtyPair pty;
    Link first = openlink(pty.slavename);
    try {
        openlink(pty.slavename);
        ADD_FAILURE() << "a port held by another program must not open";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
    closelink(first);
    Link again = openlink(pty.slavename);  // free again once closed
    closelink(again);
    EXPECT_THROW(openlink("/dev/no-such-port"), std::runtime_error);
    EXPECT_THROW(openlink("/dev/null"), std::runtime_error);
}

}  // namespace
}  // namespace antscan
