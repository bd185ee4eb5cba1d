// Trace capture and scaling: the levels of one sweep, from the analyser's reply lines to full scale 1000.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analyser/link.h"

namespace antscan {

// Capture gives up when no byte at all has arrived for this long.
inline constexpr std::chrono::seconds capturesilence{5};

// 224 x 10^(level / 20) millivolts, as division, power, multiplication in that order.
double leveltomillivolts(double level);

// Judges one reply line by itself: the level it carries in millivolts, or nothing when the line
// is not a level (not valid UTF-8, not a number, or a level that overflows when converted).
std::optional<double> readlevel(std::string_view line);

// Reads reply lines until `Npoints` levels are in, then shows the count message. Throws when the
// analyser falls silent for `silence` before all have arrived.
std::vector<double> capturetrace(Link& TSA, std::int64_t Npoints,
                                 std::chrono::steady_clock::duration silence = capturesilence);

// Scales the readings to full scale 1000: to the strongest reading when `Nlevel` is 99, else to the
// level `Nlevel` dB. Throws when the scale cannot give finite values.
std::vector<double> normalisetrace(const std::vector<double>& valLin, std::int64_t Nlevel);

bool isvalidutf8(std::string_view bytes);

}  // namespace antscan
