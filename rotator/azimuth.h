// A rotator position as the program knows it: the azimuth followed continuously in the rotator's
// own frame. A controller may wrap its report (359.65 for -0.35, 0 for 360); a jump of more than
// half a turn between two polls is such a wrap, never motion, since no rotator turns that far in a
// poll. The first report is taken as it is.
#pragma once

namespace antscan {

// The azimuth nearest to `previous` that is `reported` plus a whole number of turns.
double followazimuth(double reported, double previous);

}  // namespace antscan
