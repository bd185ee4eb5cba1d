// The step after the last scan that measures the range's noise floor (NOISEFLOOR = True).
#pragma once

#include <string>

#include "analyser/link.h"
#include "run/settings.h"

namespace antscan {

// Asks for the source to be switched off, sweeps with the scans' set-up and says how far the
// strongest reading of the run (`strongest`, in millivolts) stands above the floor, warning where
// that is too little to show a pattern's back, side lobes and nulls. Returns the floor as the
// session file's "noise" line gives it, in dBm to a tenth.
std::string measurenoisefloor(Link& TSA, const ScanSettings& settings, double strongest);

}  // namespace antscan
