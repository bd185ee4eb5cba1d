// The figures of a radiation pattern: bearing, beamwidth, front-to-back ratio, side lobes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace plpview {

struct Figures {
    std::size_t peak = 0;   // index of the strongest reading
    double bearing = 0;     // its angle in degrees
    std::optional<double> beamwidth;    // -3 dB width of the main lobe in degrees; absent when it runs off a 180° scan
    std::optional<double> fronttoback;  // dB, strongest reading against the one 180° away (360° scans)
    std::optional<double> sidelobe;     // dB of the strongest side lobe relative to the main lobe (negative)
    std::optional<double> floor;        // the range's noise floor in dB relative to the strongest reading, when known
};

// A reading within this many dB of the noise floor is at the floor: measured there, the source's own
// power is at most the noise's (twice the noise's power is 3 dB above it), so the floor is all it
// tells. A figure it sets is a bound, the strongest reading less the floor.
inline constexpr double nearfloor = 3;

// The figures the floor limits: the back reading, the strongest side lobe, and the -3 dB width
// when the floor is within 3 dB of its level. All false without a floor.
bool backatfloor(const Figures& f);
bool sidelobeatfloor(const Figures& f);
bool widthatfloor(const Figures& f);

// Reading i of n lies at i * scan / (n - 1) degrees.
double angleof(std::size_t i, std::size_t n, double scan);

// Each reading in dB relative to the strongest: 20 log10(v / vmax); -infinity for a zero reading.
std::vector<double> todb(const std::vector<double>& readings);

// Throws std::runtime_error when there is nothing to measure (fewer than two readings, all zero).
Figures analyse(const std::vector<double>& readings, double scan);
// The same, the error naming `where` the readings are from: "a.PLP", "s.csv, cut 3 (azimuth, V)".
Figures analyse(const std::vector<double>& readings, double scan, const std::string& where);

}  // namespace plpview
