/*
 * Turns a NORM number, a norm line's text or bare readings into a Scale, where 99 selects the
 * strongest reading.
 */
#include "units/scale.h"

#include <algorithm>
#include <cmath>

#include "numbers/readreal.h"

namespace antscan {

Scale normscale(std::int64_t norm) {
    return norm == normstrongest ? Scale::tostrongest() : Scale::at(static_cast<double>(norm));
}

Scale normscale(const std::string& text) {
    const std::optional<double> n = readreal(text);
    // Unreadable or non-finite text leaves the scale unknown.
    if (!n || !std::isfinite(*n)) return {};
    return *n == static_cast<double>(normstrongest) ? Scale::tostrongest() : Scale::at(*n);
}

Scale scaleofreadings(const std::vector<double>& values) {
    // Only a maximum of exactly 1000 counts, and empty input stays unknown.
    if (!values.empty() && *std::max_element(values.begin(), values.end()) == fullscale) return Scale::tostrongest();
    return {};
}

}  // namespace antscan
