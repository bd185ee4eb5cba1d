// The step after the last scan that measures the range's noise floor (NOISEFLOOR = True).
#pragma once

#include <string>

#include <cstdint>
#include <vector>

#include "run/seams.h"
#include "run/settings.h"

namespace antscan {

// Asks for the source to be switched off, sweeps with the scans' set-up and says how far the
// strongest reading of the run (`strongest`, in millivolts) stands above the floor, warning where
// that is too little to show a pattern's back, side lobes and nulls. Returns the floor as the
// session file's "noise" line gives it, in dBm to a tenth.
std::string measurenoisefloor(Analyser& TSA, Operator& op, const ScanSettings& settings, double strongest);

// One sweep of noisefloorseconds with the analyser's set-up as the scans left it (frequency,
// points, RBW and unit), the port watched throughout; returns its readings in millivolts.
std::vector<double> sweepnoise(Analyser& TSA, Operator& op, std::int64_t Npoints);

}  // namespace antscan
