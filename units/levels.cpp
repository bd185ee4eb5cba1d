/*
 * Converts dBm levels to millivolts against the 224 mV reference, and back.
 */
#include "units/levels.h"

#include <cmath>

#include "numbers/power10.h"

namespace antscan {

double leveltomillivolts(double level) {
    const double q = level / 20;
    const double p = power10(q);
    return referencemillivolts * p;
}

// Zero millivolts gives minus infinity.
double millivoltstolevel(double millivolts) { return 20 * std::log10(millivolts / referencemillivolts); }

}  // namespace antscan
