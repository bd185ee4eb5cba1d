// Numbers as the console, the settings and the file names give them.
#pragma once

#include <string>

namespace antscan {

// Degrees (or seconds) to one decimal, as the messages about the rotator give them: "12.0", "-0.5".
std::string onedecimal(double value);

// Degrees in their shortest form (printf's %g), as settings and file names give them: 30, -15.5, 360.
std::string degreestext(double value);

}  // namespace antscan
