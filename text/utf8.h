// Checks and repairs of UTF-8, the program's text inside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace antscan {

// True when the bytes are well-formed UTF-8: no stray continuation bytes, nothing cut short, no
// overlong forms, no surrogates, nothing beyond U+10FFFF.
bool isvalidutf8(std::string_view bytes);

// The characters of UTF-8 text (its bytes less the continuation bytes).
std::size_t countcharacters(std::string_view utf8);

// The text itself when it is UTF-8; otherwise read as Latin-1 (text from a system in its ANSI code
// page), with "?" for the bytes 0x80 to 0x9F, so that the result is always valid UTF-8.
std::string readableutf8(std::string_view text);

}  // namespace antscan
