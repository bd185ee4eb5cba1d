// Capture throughput: 100,000 levels (about 1.5 MB) sent over a pseudo-terminal as fast as it
// carries them. Reports how long after the last byte was written the capture finished, the CPU
// time the capture and scaling took, and how much the process's peak memory grew.
// With --prompt: an analyser that ends its reply with its prompt, as the real one does. 450
// readings in the firmware's form, then the prompt on its own 50 ms later; reports how long after
// the prompt was written the capture finished, over 20 captures.
#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "analyser/trace.h"
#include "tests/ptypair.h"

using Clock = std::chrono::steady_clock;

namespace {

double cpums() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long peakkib() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int promptbench() {
    std::string reply;
    for (int i = 0; i < 450; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%.6e\r\n", -60.0 - static_cast<double>(i % 160) / 4.0);
        reply += line;
    }
    std::vector<double> after;
    for (int run = 0; run < 20; ++run) {
        antscan::testing::PtyPair pty;
        antscan::Link link = antscan::openlink(pty.slavename);
        link.prompts = true;
        Clock::time_point promptwrite;
        std::thread analyser([&] {
            pty.send(reply);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            promptwrite = Clock::now();
            pty.send("ch> ");
        });
        const auto valLin = antscan::capturetrace(link, 450);
        const auto done = Clock::now();
        analyser.join();
        antscan::closelink(link);
        if (valLin.size() != 450) return 1;
        after.push_back(std::chrono::duration<double, std::milli>(done - promptwrite).count());
    }
    std::sort(after.begin(), after.end());
    std::printf("450 readings ending at the prompt: capture finished %.3f ms (median) and %.3f ms (worst of %zu) "
                "after the prompt was written\n",
                after[after.size() / 2], after.back(), after.size());
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--prompt") return promptbench();
    const long points = argc > 1 ? std::atol(argv[1]) : 100000;
    std::string reply = "data 2\r\n";
    for (long i = 0; i < points; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%e\r\n", -40.0 - static_cast<double>(i % 600) / 10.0);
        reply += line;
    }
    reply += "ch> ";

    antscan::testing::PtyPair pty;
    antscan::Link link = antscan::openlink(pty.slavename);
    const long before = peakkib();
    Clock::time_point firstwrite, lastwrite;
    std::thread analyser([&] {
        firstwrite = Clock::now();
        pty.send(reply);
        lastwrite = Clock::now();
    });
    const double cpu0 = cpums();
    const auto valLin = antscan::capturetrace(link, points);
    const auto valNorm = antscan::normalisetrace(valLin, 99);
    const auto done = Clock::now();
    const double cpu = cpums() - cpu0;
    analyser.join();

    const double transfer = std::chrono::duration<double, std::milli>(lastwrite - firstwrite).count();
    const double after = std::chrono::duration<double, std::milli>(done - lastwrite).count();
    std::printf("levels: %ld (%zu bytes)\n", points, reply.size());
    std::printf("transfer: %.1f ms; capture finished %.2f ms after the last byte was written (%.1f%%)\n", transfer,
                after, 100 * after / transfer);
    std::printf("capture and scaling CPU: %.1f ms\n", cpu);
    std::printf("peak memory grew by %ld KiB (the two sequences of readings: %zu KiB)\n", peakkib() - before,
                (valLin.capacity() + valNorm.capacity()) * sizeof(double) / 1024);
    antscan::closelink(link);
    return valNorm.size() == static_cast<std::size_t>(points) ? 0 : 1;
}
