// Saving a single cut's plot file: the questions about the antenna asked between its parts.
#pragma once

#include <string>
#include <vector>

#include "plotfile/plotfile.h"

namespace antscan {

// Writes the plot file, asking the operator for the antenna's name, its number of elements and its
// polarisation on the way (each part written out before the question, so that a failing disk shows
// as early as possible), then shows the closing message; returns the answers and the date line.
// The file appears under its name only once complete; on any failure an older file of that name is
// left as it was, and the readings, with the answers given so far, are saved in a recovery plot
// file that the error names.
PlotAnswers writeplotfile(const PlotSettings& settings, const std::string& testname, const std::vector<double>& valNorm);

}  // namespace antscan
