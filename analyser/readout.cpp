/*
 * Parses the analyser console's replies to "trace" and "calc", maps the firmware's unit byte for
 * display, and in readyreadout uses both parsers to switch the analyser to dBm with no trace
 * maths. trimmed strips blanks for both parsers, and ismode checks a line against the fixed list
 * of mode names.
 */
#include "analyser/readout.h"

#include <string_view>

namespace antscan {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view modes[] = {"OFF", "MINH", "MAXH", "MAXD", "AVER4", "A16", "AVER", "QUASI"};

bool ismode(std::string_view text) {
    for (const std::string_view m : modes) {
        if (text == m) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> traceunit(const std::vector<std::string>& reply) {
    for (const std::string& line : reply) {
        std::string_view text = trimmed(line);
        std::size_t i = 0;
        while (i < text.size() && isdigit(text[i])) ++i;
        // A trace line needs at least one digit directly before a colon; "trace?" or a usage line
        // fails this test, and the next line is tried.
        if (i == 0 || i >= text.size() || text[i] != ':') continue;
        text = trimmed(text.substr(i + 1));
        const std::size_t end = text.find(' ');
        // The unit is the first word after the colon: "1: W -10.0" gives "W". When find returns
        // npos, the rest of the line is taken.
        const std::string_view unit = text.substr(0, end);
        if (!unit.empty()) return std::string(unit);
    }
    return std::nullopt;
}

std::optional<std::string> calcmode(const std::vector<std::string>& reply) {
    for (const std::string& line : reply) {
        const std::string_view text = trimmed(line);
        // Lines are trimmed before matching, so " AVER4" counts. The comparison is exact and
        // case-sensitive, so the usage line never matches.
        if (ismode(text)) return std::string(text);
    }
    return std::nullopt;
}

std::string unitname(const std::string& unit) {
    std::string out;
    for (const char c : unit) {
        if (c == '\x1d') {
            // These two bytes are the UTF-8 form of the micro sign.
            out += "\xc2\xb5";
        } else {
            out += c;
        }
    }
    return out;
}

void readyreadout(Link& TSA, const std::function<void(const ReadoutChange&)>& changed) {
    // Link::prompts is checked first, so nothing is sent to an analyser not seen to prompt.
    if (!TSA.prompts) return;
    if (const std::optional<std::string> unit = traceunit(query(TSA, "trace")); unit && *unit != "dBm") {
        query(TSA, "trace dBm");
        // changed is called as soon as the unit is set, so if the calc step then throws, the unit
        // change has still been reported.
        changed({ReadoutChange::Kind::unit, *unit});
    }
    // A reply that names no mode leaves the setting alone, because nullopt skips the change.
    if (const std::optional<std::string> mode = calcmode(query(TSA, "calc")); mode && *mode != "OFF") {
        query(TSA, "calc off");
        changed({ReadoutChange::Kind::maths, *mode});
    }
}

}  // namespace antscan
