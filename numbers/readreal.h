// Reading a real number from text, as typed by the operator or sent by the analyser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace antscan {

// Accepts exactly: optional white space, an optional sign, decimal digits with an optional decimal
// point (at least one digit), an optional exponent (e or E, optional sign, digits), optional white
// space. Anything else ("inf", "nan", hexadecimal, digit separators, a trailing unit) does not read.
// A value too large for a double reads as infinity with its sign; one too small as zero.
std::optional<double> readreal(std::string_view text);

// Whole number: optional blanks, optional sign, decimal digits, optional blanks.
// Returns false for anything else, including a value outside the 64-bit range.
bool readwhole(std::string_view text, std::int64_t& out);

}  // namespace antscan
