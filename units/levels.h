// Levels in dBm and the millivolts they stand for: the analyser's 0 dBm is 224 mV, the voltage of
// 1 mW in 50 ohms, as the plot files' scale takes it.
#pragma once

namespace antscan {

inline constexpr double referencemillivolts = 224;

// 224 x 10^(level / 20) millivolts, as division, power, multiplication in that order (the plot
// files' last digits are those of that order).
double leveltomillivolts(double level);

// The level in dBm of a voltage above 0 mV: 20 log10(millivolts / 224).
double millivoltstolevel(double millivolts);

}  // namespace antscan
