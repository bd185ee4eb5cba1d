// The Planet antenna file (.msi) that RF planning tools read: a header, then the losses of a
// horizontal and a vertical pattern at every whole degree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plpview/plpfile.h"

namespace plpview {

struct MsiSource {
    PlotFile horizontal;  // an azimuth cut: its angle a turns the antenna clockwise
    PlotFile vertical;    // a cut whose angle 0 is the horizon in front, turning downwards
    std::string hfile, vfile;  // where they came from, for the comment
    std::optional<double> mhz;
    std::optional<double> gain;  // dBi; 0 (with a warning) when not known
    double verticalstart = 0;    // the vertical angle of the vertical cut's angle 0
    std::string gainsource;      // where the gain came from, for the console
};

struct Msi {
    std::string text;                // the file, lines ended by CR LF
    std::vector<std::string> notes;  // what the console should say: mirrored halves, a gain not known
};

// The horizontal losses are at bearings from the front, clockwise seen from above: as the rotator
// turns the antenna clockwise by a, the source moves to the antenna's left, so the loss at bearing b
// is the cut's level at plot angle (360 - b) mod 360. Vertical angle 0 is the horizon in front, 90
// straight down, 270 straight up. Losses are in positive dB below the strongest level of both cuts,
// interpolated in dB at whole degrees. A 180-degree cut's other half is its mirror image.
Msi makemsi(const MsiSource& source);

}  // namespace plpview
