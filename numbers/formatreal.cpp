/*
 * Turns a double into its shortest round-trip text. to_chars gives the scientific digits and
 * exponent, and these are then laid out either positionally or in exponent form with at least two
 * exponent digits.
 */
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "numbers/formatreal.h"

namespace antscan {

std::string formatreal(double value) {
    // Both zeros compare equal to 0, so -0.0 also prints as "0.0" without a sign.
    if (value == 0) return "0.0";
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    // The shortest round-trip digits, in the form d[.ddd]e±XX.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buf, end);
    const std::size_t epos = sci.find('e');
    std::string digits = sci.substr(0, 1);
    // This drops the point after the first digit. A single-digit result such as 5e-05 has no
    // point, so the digits stay "5".
    if (epos > 1) digits += sci.substr(2, epos - 2);
    const int e = std::atoi(sci.c_str() + epos + 1);
    const int k = static_cast<int>(digits.size());

    std::string out = value < 0 ? "-" : "";
    if (e >= -4 && e < 16) {
        // For example, 0.00012345 has e = -4, so three zeros follow "0." before 12345.
        if (e < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out += digits;
        } else if (k > e + 1) {
            out += digits.substr(0, static_cast<std::size_t>(e + 1));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(e + 1));
        } else {
            out += digits;
            out.append(static_cast<std::size_t>(e + 1 - k), '0');
            out += ".0";
        }
    } else {
        out += digits.substr(0, 1);
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += e < 0 ? "e-" : "e+";
        const int mag = std::abs(e);
        // Pads the exponent to two digits, as in 1e-05 and 1e+16, while 1e+100 keeps all three.
        if (mag < 10) out += '0';
        out += std::to_string(mag);
    }
    return out;
}

}  // namespace antscan
