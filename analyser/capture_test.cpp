// Trace capture over a pseudo-terminal: real reads, real time-outs.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "analyser/trace.h"
#include "tests/ptypair.h"

namespace antscan {
namespace {

using namespace std::chrono_literals;

std::vector<double> mv(std::initializer_list<double> levels) {
    std::vector<double> out;
    for (double l : levels) out.push_back(leveltomillivolts(l));
    return out;
}

TEST(Capture, PicksExactlyNpointsLevelsOutOfTheReply) {
    const struct {
        const char* name;
        std::string stream;
        std::int64_t Npoints;
        std::vector<double> captured;
        std::string unread;  // what the next reads find
    } cases[] = {
        {"CR LF", "-60\r\n-66\r\n-87.5\r\n", 3, mv({-60, -66, -87.5}), ""},
        {"bare LF and blanks", "-60\n  -66 \n\t-87.5\t\r\n", 3, mv({-60, -66, -87.5}), ""},
        {"exponent form", "-6.000000e+01\r\n-8.75e+01\r\n", 2, mv({-60, -87.5}), ""},
        {"echo, prompt and junk dropped", "data 2\r\n-60\r\nch> -66\r\n-66 dBm\r\n\r\nok\r\n-70\r\nch> ", 2,
         mv({-60, -70}), "ch> "},
        {"more levels than needed stay unread", "-60\r\n-61\r\n-62\r\n-63\r\n", 2, mv({-60, -61}), "-62\r\n-63\r\n"},
        {"invalid UTF-8 line dropped", "-60\r\n-6\xff" "1\r\n\xfe\r\n-62\r\n", 2, mv({-60, -62}), ""},
        {"overflowing level dropped", "400\r\n9000\r\n-62\r\n", 2, mv({400, -62}), ""},
        {"no points reads nothing", "-60\r\n", 0, {}, "-60\r\n"},
        {"negative points reads nothing", "-60\r\n", -5, {}, "-60\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PtyPair pty;
        Link link = openlink(pty.slavename);
        pty.send(c.stream);
        EXPECT_EQ(capturetrace(link, c.Npoints), c.captured);
        std::string rest;
        for (std::string line; !(line = readline(link)).empty();) rest += line;
        EXPECT_EQ(rest, c.unread);
        closelink(link);
    }
}

// An analyser that ends its replies with its prompt: everything up to the prompt is the sweep.
TEST(Capture, FromAPromptingAnalyserEveryReadingUpToThePrompt) {
    const struct {
        const char* name;
        std::string stream;
        std::int64_t Npoints;
        std::vector<double> captured;
        std::string error;  // the capture fails saying this
    } cases[] = {
        {"more than POINTS", "-60\r\n-61\r\n-62\r\nch> ", 2, mv({-60, -61, -62}), ""},
        {"fewer than POINTS", "-60\r\nch> ", 450, mv({-60}), ""},
        {"double prompt", "-60\r\n-61\r\nch> ch> ", 2, mv({-60, -61}), ""},
        {"junk passed over", "-60\r\nch> \r\nbusy\r\n-61\r\nch> ", 2, mv({-60, -61}), ""},
        {"firmware spellings keep every place", "-:.000000e+01\r\n-\x19\r\n0\r\nch> ", 3, {leveltomillivolts(-100), 0.0, 224.0}, ""},
        {"infinitely strong reading", "-60\r\n-61\r\n\x19\r\nch> ", 3, {}, "reading 3 of the sweep"},
        {"no reading at all", "ch> ", 3, {}, "without sending any readings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PtyPair pty;
        Link link = openlink(pty.slavename);
        link.prompts = true;
        pty.send(c.stream);
        if (c.error.empty()) {
            EXPECT_EQ(capturetrace(link, c.Npoints), c.captured);
        } else {
            try {
                capturetrace(link, c.Npoints);
                ADD_FAILURE() << "capture must fail";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
        }
        closelink(link);
    }
}

TEST(Capture, APromptingAnalyserThatFallsSilentAfterAllReadingsStillCounts) {
    testing::PtyPair pty;
    Link link = openlink(pty.slavename);
    link.prompts = true;
    pty.send("-60\r\n-61\r\n");
    EXPECT_EQ(capturetrace(link, 2, 300ms), mv({-60, -61}));
    pty.send("-60\r\n");
    EXPECT_THROW(capturetrace(link, 2, 300ms), std::runtime_error);  // one short: silence is an error
    closelink(link);
}

TEST(Capture, EmptyReadsDoNotCountAndSlowLevelsAreWaitedFor) {
    testing::PtyPair pty;
    Link link = openlink(pty.slavename);
    std::thread analyser([&] {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(250ms);  // several empty reads between levels
            pty.send("-6" + std::to_string(i) + "\r\n");
        }
    });
    EXPECT_EQ(capturetrace(link, 3, 2s), mv({-60, -61, -62}));
    analyser.join();
    closelink(link);
}

TEST(Capture, SilenceEndsCaptureAndSaysHowManyArrived) {
    testing::PtyPair pty;
    Link link = openlink(pty.slavename);
    pty.send("-60\r\n-61\r\nch> ");
    const auto start = std::chrono::steady_clock::now();
    try {
        capturetrace(link, 5, 500ms);
        ADD_FAILURE() << "capture must give up on a silent analyser";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("2 of 5 readings"), std::string::npos) << e.what();
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_GE(spent, 500ms);
    EXPECT_LT(spent, 1500ms);
    closelink(link);
}

TEST(Capture, JunkKeepsTheAnalyserAliveButSilenceIsCountedFromTheLastByte) {
    testing::PtyPair pty;
    Link link = openlink(pty.slavename);
    std::thread analyser([&] {
        for (int i = 0; i < 10; ++i) {
            pty.send("busy\r\n");
            std::this_thread::sleep_for(150ms);
        }
        pty.send("-60\r\n");
    });
    // 1.5 s of junk in all, never 1 s quiet: capture waits on.
    EXPECT_EQ(capturetrace(link, 1, 1s), mv({-60}));
    analyser.join();
    closelink(link);
}

// The firmware runs a console command between two sweep steps: the prompt that ends "pause" can
// come late and alone, before "data 2" is even echoed. It is not the end of the readings.
TEST(Capture, OnlyThePromptAfterTheRequestsEchoEndsTheReadings) {
    testing::PtyPair pty;
    Link link = openlink(pty.slavename);
    pty.send("ch> pause\r\n");
    sendcmd(link, "pause");
    ASSERT_TRUE(link.echoes);
    std::thread analyser([&] {
        std::this_thread::sleep_for(150ms);  // longer than a read's time-out
        pty.send("ch> ");
        std::this_thread::sleep_for(150ms);
        pty.send("data 2\r\n-60\r\n-61\r\nch> ");
    });
    const auto start = std::chrono::steady_clock::now();
    sendcmd(link, "data 2");
    EXPECT_TRUE(link.echoed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(capturetrace(link, 2), mv({-60, -61}));
    analyser.join();
    // Where the echo did not come in time, the late prompt is still passed over.
    pty.send("ch> ");
    link.echoed = false;
    link.sent.push_back("data 2");
    std::thread late([&] {
        std::this_thread::sleep_for(150ms);
        pty.send("data 2\r\n-62\r\nch> ");
    });
    EXPECT_EQ(capturetrace(link, 1), mv({-62}));
    late.join();
    closelink(link);
}

// A gap inside a line from an analyser that ends its lines with CR LF: the part that came first is
// not a reading of its own (-8.0 and 50000e+01 are one reading, -80.5).
TEST(Capture, ALineCutByAGapIsKeptForItsEnd) {
    for (const bool prompting : {true, false}) {
        SCOPED_TRACE(prompting ? "ends at the prompt" : "counts POINTS");
        testing::PtyPair pty;
        Link link = openlink(pty.slavename);
        link.prompts = prompting;
        pty.send("-8.050000e+01\r\n-8.0");
        std::thread analyser([&] {
            std::this_thread::sleep_for(250ms);
            pty.send("50000e+01\r\n-");
            std::this_thread::sleep_for(250ms);
            pty.send("8.050000e+01\r\nch> ");
        });
        link.crlf = true;  // seen on its echoes
        EXPECT_EQ(capturetrace(link, 3), mv({-80.5, -80.5, -80.5}));
        analyser.join();
        closelink(link);
    }
}

TEST(Capture, HangUpDuringCaptureIsAnError) {
    testing::PtyPair pty;
    Link link = openlink(pty.slavename);
    pty.send("-60\r\n");
    std::thread analyser([&] {
        std::this_thread::sleep_for(200ms);
        pty.hangup();
    });
    EXPECT_THROW(capturetrace(link, 3), std::runtime_error);
    analyser.join();
    closelink(link);
}

}  // namespace
}  // namespace antscan
