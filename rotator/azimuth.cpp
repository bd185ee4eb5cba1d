/*
 * Unwraps a reported azimuth onto the turn nearest the previous one.
 */
#include "rotator/azimuth.h"

#include <cmath>

namespace antscan {

double followazimuth(double reported, double previous) {
    return reported - 360 * std::round((reported - previous) / 360);
}

}  // namespace antscan
