// The range's noise floor: what the analyser reads at the scan's frequency with the source
// switched off, which bounds every figure near the bottom of a pattern.
#pragma once

#include <cstdint>
#include <vector>


namespace antscan {

// The noise sweep's time: a few seconds of the zero-span sweep the scans were made with.
inline constexpr std::int64_t noisefloorseconds = 3;

// The level that 95 in 100 of the readings (in millivolts) do not exceed, in dBm, by nearest rank:
// about 2 dB above the mean noise, which suits a bound. Negative infinity where that reading is
// the analyser's mark for no level at all.
double noisefloordbm(const std::vector<double>& valLin);

}  // namespace antscan
