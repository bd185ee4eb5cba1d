/*
 * Checks, counts and repairs UTF-8. readableutf8 returns text that isvalidutf8 accepts unchanged
 * and otherwise re-encodes each byte as Latin-1, so its result is valid UTF-8 either way;
 * countcharacters counts non-continuation bytes without validating.
 */
#include "text/utf8.h"

namespace antscan {

bool isvalidutf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // Lead bytes 0xC0 and 0xC1 reach the final else: their two-byte forms would all be
        // overlong.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;        // no overlong forms
            if (c == 0xED) hi = 0x9F;        // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;        // nothing above U+10FFFF
        } else {
            return false;
        }
        // Checked before any continuation byte is read: a lone "\xc3" has 1 byte left of the 2
        // needed, so it fails rather than reading past the end.
        if (n - i < len) return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < lo || second > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            const auto cont = static_cast<unsigned char>(bytes[i + k]);
            if (cont < 0x80 || cont > 0xBF) return false;
        }
        i += len;
    }
    return true;
}

std::size_t countcharacters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string readableutf8(std::string_view text) {
    if (isvalidutf8(text)) return std::string(text);
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            out += '?';
        } else {
            // A byte from 0xA0 up is its own code point, split into two bytes: 0xFC gives 0xC3
            // 0xBC.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace antscan
