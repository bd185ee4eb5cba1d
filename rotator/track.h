// Where the antenna pointed at each reading, and the readings put back at evenly spaced angles.
#pragma once

#include <cstddef>
#include <vector>

namespace antscan {

// One position poll: when (seconds, on the clock the scan is timed with) and where (degrees).
struct TrackPoint {
    double t;
    double azimuth;
    double elevation = 0;
};

// Where the antenna was at each of `count` readings spread evenly over `sweep` seconds from `t0`,
// the first at `t0` and the last at `t0 + sweep`: the position (continuous in the rotator's frame,
// as the rotator's positions are) interpolated between polls, and held at the first or last poll
// outside them. Each comes back with the reading's time.
std::vector<TrackPoint> readingpositions(const std::vector<TrackPoint>& track, double t0, double sweep,
                                         std::size_t count);

// The readings at `values.size()` evenly spaced angles from 0 to `scanangle`, interpolated
// linearly between the readings on either side by their angles; held at the nearest reading beyond
// the readings' span. Readings at exactly the evenly spaced angles come back unchanged.
std::vector<double> resample(const std::vector<double>& angles, const std::vector<double>& values, double scanangle);

// The same for a whole turn: the angles (any real numbers) are taken modulo 360 and the readings
// interpolated round the circle at `count` evenly spaced angles from 0 to 360 (as many as there
// are readings when not given), so that the plot's angles 0 and 360 are one direction and a
// reading near one end also serves the other.
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);
std::vector<double> resamplewhole(const std::vector<double>& angles, const std::vector<double>& values,
                                  std::size_t count = npos);

// The smallest and largest of the angles.
struct Span {
    double first = 0, last = 0;
};
Span anglespan(const std::vector<double>& angles);

}  // namespace antscan
