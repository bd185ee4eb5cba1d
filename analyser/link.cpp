#include "analyser/link.h"

#include <algorithm>

namespace antscan {

Link openlink(const std::string& portname) {
    Link link;
    link.port = serialopen(portname);
    link.lastrx = std::chrono::steady_clock::now();
    return link;
}

void sendcmd(Link& link, std::string_view command) {
    std::string line;
    line.reserve(command.size() + 2);
    line.append(command);
    line.append("\r\n");
    serialwrite(link.port, line.data(), line.size());
    readline(link);
}

namespace {

// Reads whatever arrives within one time-out into the buffer; false when nothing came.
bool fill(Link& link) {
    char chunk[4096];
    const std::size_t n = serialread(link.port, chunk, sizeof chunk, readtimeoutms);
    if (n == 0) return false;
    link.lastrx = std::chrono::steady_clock::now();
    if (link.rxstart > 0 && link.rxstart >= link.rx.size() / 2) {
        link.rx.erase(0, link.rxstart);
        link.rxstart = 0;
    }
    link.rx.append(chunk, n);
    return true;
}

}  // namespace

std::string readline(Link& link) {
    std::size_t searched = link.rxstart;
    for (;;) {
        const std::size_t lf = link.rx.find('\n', searched);
        if (lf != std::string::npos) {
            const std::size_t start = link.rxstart;
            link.rxstart = lf + 1;
            if (link.skipping) {
                link.skipping = false;
                return {};
            }
            return link.rx.substr(start, lf + 1 - start);
        }
        if (link.rx.size() - link.rxstart >= maxreplyline) {
            link.skipping = true;
            link.rx.clear();
            link.rxstart = 0;
        }
        const std::size_t offset = link.rx.size() - link.rxstart;
        if (!fill(link)) {
            // A gap ends the line, overlong or not.
            std::string partial = link.skipping ? std::string() : link.rx.substr(link.rxstart);
            link.skipping = false;
            link.rx.clear();
            link.rxstart = 0;
            return partial;
        }
        searched = link.rxstart + offset;
    }
}

void flush(Link& link) { serialdrain(link.port); }

void closelink(Link& link) { serialclose(link.port); }

}  // namespace antscan
