/*
 * Takes the noise floor as the nearest-rank 95th percentile of the readings, selected in place on
 * a copy and converted back to dBm.
 */
#include "analyser/noisefloor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "units/levels.h"


namespace antscan {

double noisefloordbm(const std::vector<double>& valLin) {
    if (valLin.empty()) return -HUGE_VAL;
    std::vector<double> sorted = valLin;
    // For example, 20 readings give (1900 + 99) / 100 = 19, the 19th smallest, and one reading
    // gives rank 1.
    const std::size_t rank = (sorted.size() * 95 + 99) / 100;  // ceil(0.95 n), from 1
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank - 1), sorted.end());
    const double v = sorted[rank - 1];
    return v > 0 ? millivoltstolevel(v) : -HUGE_VAL;
}

}  // namespace antscan
