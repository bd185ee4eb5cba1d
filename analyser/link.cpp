#include "analyser/link.h"

#include <algorithm>
#include <stdexcept>

#include "analyser/ports.h"

namespace antscan {

Link openlink(const std::string& portname) {
    Link link;
    try {
        link.port = serialopen(portname);
    } catch (const std::runtime_error& e) {
        // Say where the analyser might be instead.
        throw std::runtime_error(std::string(e.what()) + "; " + describeports(listserialports()));
    }
    link.lastrx = std::chrono::steady_clock::now();
    return link;
}

std::string_view withoutprompts(std::string_view line) {
    while (line.substr(0, analyserprompt.size()) == analyserprompt) line.remove_prefix(analyserprompt.size());
    return line;
}

namespace {

bool isecho(std::string_view reply, std::string_view command) {
    return reply.size() == command.size() + 2 && reply.substr(0, command.size()) == command &&
           reply.substr(command.size()) == "\r\n";
}

// The greeting that waits in the analyser for the first program to open the port: an empty line,
// then "tinySA Shell". It is no reply to a command.
bool isgreeting(std::string_view text) { return text == "\r\n" || text == "\n" || text == "tinySA Shell\r\n"; }

}  // namespace

std::chrono::steady_clock::time_point sendcmd(Link& link, std::string_view command) {
    std::string line;
    line.reserve(command.size() + 2);
    line.append(command);
    line.append("\r\n");
    serialwrite(link.port, line.data(), line.size());
    const auto written = std::chrono::steady_clock::now();
    link.sent.emplace_back(command);
    link.echoed = false;
    for (;;) {
        const std::string reply = readline(link);
        if (reply.empty()) {
            // No echo within the time-out: an analyser known to echo is given longer.
            if (link.echoes && std::chrono::steady_clock::now() - written < echowait) continue;
            return written;
        }
        const std::string_view text = withoutprompts(reply);
        if (text.size() != reply.size()) link.prompts = true;
        if (isecho(text, command)) {
            link.echoes = true;
            link.echoed = true;
            return std::chrono::steady_clock::now();
        }
        bool earlier = false;
        for (std::size_t i = 0; i + 1 < link.sent.size() && !earlier; ++i) earlier = isecho(text, link.sent[i]);
        if (earlier) {
            link.echoes = true;
        } else if (!link.echoes && !isgreeting(text)) {
            return written;  // an analyser not known to echo: this line was the reply
        }
    }
}

std::vector<std::string> query(Link& link, std::string_view command) {
    sendcmd(link, command);
    std::vector<std::string> lines;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < echowait) {
        const std::string reply = readline(link, true);
        if (reply == analyserprompt) break;
        if (reply.empty()) continue;
        std::string_view text = withoutprompts(reply);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        lines.emplace_back(text);
    }
    return lines;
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

std::string readline(Link& link, bool atprompt, std::chrono::steady_clock::duration hold) {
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
            if (lf > start && link.rx[lf - 1] == '\r') link.crlf = true;
            return link.rx.substr(start, lf + 1 - start);
        }
        const std::string_view pending = std::string_view(link.rx).substr(link.rxstart);
        if (atprompt && !link.skipping && !pending.empty() && withoutprompts(pending).empty()) {
            link.rx.clear();
            link.rxstart = 0;
            link.prompts = true;
            return std::string(analyserprompt);
        }
        if (link.rx.size() - link.rxstart >= maxreplyline) {
            link.skipping = true;
            link.rx.clear();
            link.rxstart = 0;
        }
        const std::size_t offset = link.rx.size() - link.rxstart;
        if (!fill(link)) {
            // A line cut off by a gap is kept for its line end while it may still come.
            if (hold > std::chrono::steady_clock::duration::zero() && !link.skipping &&
                link.rx.size() > link.rxstart && std::chrono::steady_clock::now() - link.lastrx < hold) {
                return {};
            }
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

void watchuntil(Link& link, std::chrono::steady_clock::time_point until) {
    using namespace std::chrono;
    for (;;) {
        // The wait is never cut short: a part of a millisecond left is waited as a whole one.
        const auto remaining = until - steady_clock::now();
        if (remaining <= steady_clock::duration::zero()) return;
        const auto left = ceil<milliseconds>(remaining).count();
        char chunk[4096];
        const std::size_t n = serialread(link.port, chunk, sizeof chunk, static_cast<int>(std::min<long long>(left, 1000)));
        if (n == 0) continue;
        link.lastrx = steady_clock::now();
        // Nothing the analyser says during a sweep is a reading; what it says is kept for the reply
        // it belongs to, but no more of it than a reply line may hold.
        if (link.rx.size() - link.rxstart + n > maxreplyline) {
            link.rx.clear();
            link.rxstart = 0;
            link.skipping = true;
            continue;
        }
        link.rx.append(chunk, n);
    }
}

void flush(Link& link) { serialdrain(link.port); }

void closelink(Link& link) { serialclose(link.port); }

}  // namespace antscan
