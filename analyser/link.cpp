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

}  // namespace

void sendcmd(Link& link, std::string_view command) {
    std::string line;
    line.reserve(command.size() + 2);
    line.append(command);
    line.append("\r\n");
    serialwrite(link.port, line.data(), line.size());
    link.sent.emplace_back(command);
    for (;;) {
        const std::string reply = readline(link);
        if (reply.empty()) return;  // no echo: the time-out has been spent
        const std::string_view text = withoutprompts(reply);
        if (text.size() != reply.size()) link.prompts = true;
        if (isecho(text, command)) {
            link.echoes = true;
            return;
        }
        bool earlier = false;
        for (std::size_t i = 0; i + 1 < link.sent.size() && !earlier; ++i) earlier = isecho(text, link.sent[i]);
        if (earlier) {
            link.echoes = true;
        } else if (!link.echoes) {
            return;  // an analyser not known to echo: this line was the reply
        }
    }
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

std::string readline(Link& link, bool atprompt) {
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
