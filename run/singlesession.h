// The session file of a single cut, written with NOISEFLOOR so that the noise floor has a home.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plotfile/plotfile.h"
#include "run/seams.h"
#include "run/settings.h"

namespace antscan {

struct SingleCut {
    std::string frequency;          // as sent to the analyser
    std::string testname;
    std::string rotatorname;        // empty without a rotator
    std::optional<double> start;    // START, with a rotator
    PlotAnswers answers;            // as the plot file holds them
    std::vector<double> valLin;     // the readings in millivolts, at the plot's angles
    std::vector<double> values;     // as written to the plot file
    std::vector<double> azimuth, elevation;  // where the rotator stood; empty without one
};

// Writes the cut's session file, then measures the noise floor and writes it again with the
// floor. Throws naming what could not be written; the plot file is kept either way.
void recordsinglecut(Analyser& TSA, Operator& op, const ScanSettings& settings, const SingleCut& cut);

}  // namespace antscan
