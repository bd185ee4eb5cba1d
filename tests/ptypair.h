// A pseudo-terminal pair for tests: the far end plays the analyser, the near end is opened by the link.
#pragma once

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace antscan::testing {

struct PtyPair {
    int master = -1;
    std::string slavename;

    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
        slavename = ::ptsname(master);
    }
    ~PtyPair() { hangup(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    void send(const std::string& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("pty write failed");
            done += static_cast<std::size_t>(n);
        }
    }

    // Everything the link wrote, gathered until the line has been quiet for `quiet`.
    std::string received(std::chrono::milliseconds quiet = std::chrono::milliseconds(50)) const {
        std::string out;
        char buf[4096];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, static_cast<int>(quiet.count())) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    void hangup() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};

}  // namespace antscan::testing
