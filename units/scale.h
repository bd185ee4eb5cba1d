// The scale of the plot files: each reading against full scale 1000, which is either a reference
// level or the strongest reading of the cut (or of the session).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace antscan {

// Full scale: the value a reading at the scale's level is written as.
inline constexpr double fullscale = 1000;

// The NORM value that asks for the strongest reading as full scale, in the settings file and in a
// session file's "norm" line.
inline constexpr std::int64_t normstrongest = 99;

struct Scale {
    bool strongest = false;       // full scale is the strongest reading
    std::optional<double> level;  // otherwise full scale's level in dBm, where it is known

    // Full scale at the strongest reading.
    static Scale tostrongest() { return {true, std::nullopt}; }
    // Full scale at `dbm`.
    static Scale at(double dbm) { return {false, dbm}; }
};

// The scale NORM asks for: the strongest reading for 99, else that level in dB.
Scale normscale(std::int64_t norm);
// NORM as the session file's "norm" line reads, from antscan or anyone: a number, 99 for the
// strongest reading; nothing known from text that is no finite number.
Scale normscale(const std::string& text);
// The scale of readings as they lie on full scale 1000, when nothing else tells it: the strongest
// reading at exactly full scale marks them scaled to it; otherwise their level is not known.
Scale scaleofreadings(const std::vector<double>& values);

}  // namespace antscan
