/*
 * Formats a double through snprintf into a 32-byte buffer: fixed to one decimal, or printf's
 * shortest %g form.
 */
#include "numbers/decimals.h"

#include <cstdio>

namespace antscan {

std::string onedecimal(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

std::string degreestext(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

}  // namespace antscan
