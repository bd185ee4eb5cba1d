// The text form of the plot files' numbers.
#pragma once

#include <string>

namespace antscan {

// Shortest text that reads back as the same double: positional for exponents -4 to 15
// (1000.0, 0.0001), exponent form outside (1e-05, 1e+16); zero is 0.0.
std::string formatreal(double value);

}  // namespace antscan
