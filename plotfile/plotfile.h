// The .PLP polar plot file and the text form of its numbers.
#pragma once

#include <string>
#include <vector>

#include "run/settings.h"

namespace antscan {

// Shortest text that reads back as the same double: positional for exponents -4 to 15
// (1000.0, 0.0001), exponent form outside (1e-05, 1e+16); zero is 0.0.
std::string formatreal(double value);

// The file's name: Path, the operator's file name and ".PLP", with nothing between them.
std::string plotfilename(const ScanSettings& settings, const std::string& testname);

// Writes the plot file, asking the operator for the antenna's name, its number of elements and its
// polarisation on the way, then shows the closing message. The file appears under its name only
// once complete; on any failure an older file of that name is left as it was.
void writeplotfile(const ScanSettings& settings, const std::string& testname, const std::vector<double>& valNorm);

}  // namespace antscan
