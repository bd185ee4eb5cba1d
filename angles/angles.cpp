/*
 * Implements the degree helpers with std::fmod and std::floor.
 */
#include "angles/angles.h"

#include <cmath>

namespace antscan {

double wrap360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360;
    if (r >= 360) r = 0;
    return r + 0.0;  // -0 is 0
}

double nearestturn(double turns) { return std::floor(turns + 0.5); }

double plotangle(std::size_t index, std::size_t count, double scanangle) {
    // Both one reading and zero readings give 0, since count - 1 would be 0 or would wrap.
    return count > 1 ? scanangle * static_cast<double>(index) / static_cast<double>(count - 1) : 0;
}

}  // namespace antscan
