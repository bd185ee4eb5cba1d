/*
 * Reads decimal text as a double or as a 64-bit integer. A hand-written check of the whole form
 * comes first, so from_chars only ever sees text it should accept in full. readreal counts
 * significant digits while scanning, so it can choose between infinity and zero when from_chars
 * reports out of range. readwhole parses the magnitude unsigned and applies the sign itself.
 */
#include "numbers/readreal.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace antscan {
namespace {

// These character tests ignore locale: only these six ASCII spaces and the ASCII digits count, so
// a full-width digit or any other non-ASCII byte never does.
bool isspace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isdigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> readreal(std::string_view text) {
    while (!text.empty() && isspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isspace(text.back())) text.remove_suffix(1);

    bool negative = false;
    // The sign is taken here rather than by from_chars, which rejects a leading plus. It is
    // applied at the very end, so -0.0 and a negative overflow keep their sign.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Check the whole form before converting, so that nothing beyond it is ever accepted.
    std::size_t i = 0;
    std::size_t intdigits = 0;  // digits before the point, leading zeros excluded
    bool seennonzero = false;
    std::size_t digits = 0;
    // Counts the zeros after the point before the first nonzero digit; for example, 0.00012 gives
    // 3.
    long long leadingzerosafterpoint = 0;
    while (i < text.size() && isdigit(text[i])) {
        if (text[i] != '0') seennonzero = true;
        if (seennonzero) ++intdigits;
        ++digits;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isdigit(text[i])) {
            if (text[i] != '0') seennonzero = true;
            if (!seennonzero) ++leadingzerosafterpoint;
            ++digits;
            ++i;
        }
    }
    // An empty text, a lone point, or a bare sign has no digits and does not read.
    if (digits == 0) return std::nullopt;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expnegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expnegative = text[i] == '-';
            ++i;
        }
        const std::size_t expstart = i;
        while (i < text.size() && isdigit(text[i])) {
            // The exponent stops growing once it reaches 10^8. A twenty-digit exponent therefore
            // cannot overflow long long, yet it stays far beyond any double's range.
            if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == expstart) return std::nullopt;
        if (expnegative) exponent = -exponent;
    }
    // Any leftover character, such as a unit, a second point, or a fractional exponent, rejects
    // the text.
    if (i != text.size()) return std::nullopt;

    double value = 0.0;
    // The general format accepts both the fixed and the exponent forms that the check above
    // allowed.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // For example, 123456789e305 has nine integer digits, giving a magnitude of 314, so it reads
    // as infinity. 0.000001e-400 has five leading zeros after the point, giving -400 - 5 = -405,
    // so it reads as zero.
    if (ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the decimal magnitude of the text.
        const long long magnitude = seennonzero ? (intdigits > 0 ? static_cast<long long>(intdigits) + exponent
                                                                 : exponent - leadingzerosafterpoint)
                                                : 0;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    // Negating here gives -inf for a negative overflow and -0.0 for a negative underflow.
    return negative ? -value : value;
}

// Unlike readreal, only blanks and tabs are trimmed here, so a trailing newline makes the text
// fail.
bool readwhole(std::string_view text, std::int64_t& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    // Checking every character first rejects a second sign or an inner blank, which from_chars
    // would otherwise stop at.
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // Parse the magnitude as unsigned so that the most negative value reads too.
    std::uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A magnitude beyond the unsigned 64-bit range fails here as out of range.
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        // For example, -9223372036854775808 has a magnitude of INT64_MAX + 1 and reads as
        // INT64_MIN. The same digits without a minus sign are one too many and fail.
        if (magnitude > limit + 1) return false;
        // INT64_MIN is assigned directly because its magnitude does not fit in int64_t to be
        // negated.
        out = magnitude == limit + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > limit) return false;
        out = static_cast<std::int64_t>(magnitude);
    }
    return true;
}

}  // namespace antscan
