#include "run/frequency.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "numbers/readreal.h"

namespace antscan {
namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Digits with at most one decimal point and at least one digit: the form the analyser reads.
bool isplain(std::string_view text) {
    bool point = false, digit = false;
    for (const char c : text) {
        if (isdigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The same decimal number without sign or exponent, found by moving the point: exact, with no
// rounding through a double. `text` has already read as a positive number. Empty when the result
// would be longer than `limit` characters.
std::string plaindecimal(std::string_view text, std::size_t limit) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::string digits;
    long long point = -1;  // digits before the decimal point
    std::size_t i = 0;
    for (; i < text.size() && (isdigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            point = static_cast<long long>(digits.size());
        } else {
            digits += text[i];
        }
    }
    if (point < 0) point = static_cast<long long>(digits.size());
    if (i < text.size()) {  // the exponent
        ++i;
        bool negative = false;
        if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
        long long exponent = 0;
        for (; i < text.size(); ++i) {
            if (exponent > 1000000) return {};
            exponent = exponent * 10 + (text[i] - '0');
        }
        point += negative ? -exponent : exponent;
    }
    // Drop leading zeros (moving the point with them) and trailing ones.
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<long long>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    const auto size = static_cast<long long>(digits.size());
    const long long length = point <= 0 ? 2 - point + size : std::max(point, size) + (size > point ? 1 : 0);
    if (length > static_cast<long long>(limit)) return {};
    if (point <= 0) return "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    if (point >= size) return digits + std::string(static_cast<std::size_t>(point - size), '0');
    return digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
}

// The shortest text that reads back as the same number: 960.0000001 is not shown as 960.
std::string shown(double mhz) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, mhz);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

Frequency readfrequency(std::string_view typed, bool ultra) {
    const std::optional<double> mhz = readreal(typed);
    if (!mhz) throw std::runtime_error("the frequency \"" + std::string(typed) + "\" is not a number of MHz");
    const char* model = ultra ? "the TinySA Ultra" : "the TinySA basic model";
    const char* range = ultra ? "above 0 MHz" : "above 0 MHz up to 960 MHz";
    if (!(*mhz > 0) || !std::isfinite(*mhz) || (!ultra && *mhz > basicmaxmhz)) {
        throw std::runtime_error("the frequency " + (std::isfinite(*mhz) ? shown(*mhz) + " MHz" : "\"" + std::string(typed) + "\"") +
                                 " is outside the range of " + model + " (" + range + ")");
    }
    std::string_view text = typed;
    while (!text.empty() && isblank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isblank(text.back())) text.remove_suffix(1);
    Frequency f;
    f.mhz = *mhz;
    f.text = isplain(text) ? std::string(text) : plaindecimal(text, 64);
    if (f.text.empty()) {
        throw std::runtime_error("the frequency \"" + std::string(typed) +
                                 "\" has more digits than the analyser's command line can hold");
    }
    return f;
}

}  // namespace antscan
