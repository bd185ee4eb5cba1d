// Angles in degrees: wrapping to one turn, the nearest whole turn, and where a plot's readings lie.
#pragma once

#include <cstddef>

namespace antscan {

// The angle on the circle from 0 up to (not including) 360 degrees, for any finite angle: -0.5 is
// 359.5, -720 is 0, 725 is 5. The remainder is exact; only adding 360 to a negative one rounds, and
// an angle a hair below 0 that rounds to 360 is 0.
double wrap360(double degrees);

// The whole number of turns nearest to `turns` (a difference of angles over 360); halfway goes to
// the higher one, the turn clockwise: 0.5 is 1, -0.5 is 0, -1.5 is -1.
double nearestturn(double turns);

// The plot angle of reading `index` of `count` spread evenly over `scanangle` degrees, the first at
// 0 and the last at `scanangle`; 0 for a single reading.
double plotangle(std::size_t index, std::size_t count, double scanangle);

}  // namespace antscan
