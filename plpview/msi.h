// The Planet antenna file (.msi) that RF planning tools read: a header, then the losses of a
// horizontal and a vertical pattern at every whole degree.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plpview/noise.h"
#include "plpview/plpfile.h"
#include "plpview/sessionread.h"

namespace plpview {

// A measured cut: linear values at growing angles in degrees, spanning at most 360.
struct MsiCut {
    std::vector<double> angle, value;
    std::string file, date;  // where it came from, for the comment
};

struct MsiSource {
    MsiCut horizontal;  // an azimuth cut at elevation 0, by its plot angle: the antenna turned clockwise by a
    MsiCut vertical;    // by vertical angle: 0 the horizon in front, 90 straight down (unwrapped past 360)
    // Levels other cuts measured in the vertical plane, as (vertical angle, value): an azimuth cut at
    // elevation e reads vertical angle e at its angle 0 and 180 + e at its angle 180.
    std::vector<std::pair<double, double>> verticalplane;
    std::string name, make, polarisation;  // polarisation "H" or "V"
    std::optional<double> mhz;
    // The level (linear) the losses are relative to, when stronger than both cuts: a session's
    // strongest reading of either polarisation, and where it was read, for the console and COMMENT.
    double reference = 0;
    std::string referencewhere;
    std::optional<double> gain;  // dBi; 0 (with a warning) when not known
    std::string gainsource;      // where the gain came from, for the console
    std::string nogain;          // why no gain is known, when a figure was not taken for it
    bool mirror = false;         // an antenna symmetric up and down (--mirror)
    std::optional<Noise> noise;  // the range's noise floor, on the cuts' scale
};

struct Msi {
    std::string text;                // the file, lines ended by CR LF
    std::vector<std::string> notes;  // what the console should say: halves not measured, values not known
};

// The horizontal losses are at bearings from the front, clockwise seen from above: as the rotator
// turns the antenna clockwise by a, the source moves to the antenna's left, so the loss at bearing b
// is the cut's level at plot angle (360 - b) mod 360; a 180-degree horizontal cut's other half is
// its mirror image, left for right. Vertical angle 0 is the horizon in front, 90 straight down, 270
// straight up. Where the vertical cut has no reading, the loss is the line in dB between the levels
// measured either side (the vertical cut's ends and `verticalplane`), so that no lobe appears that
// no cut measured; with `mirror`, the measured level at the mirror image up and down where there is
// one. Losses are in positive dB below the strongest level of both cuts, interpolated in dB at whole
// degrees. H_WIDTH, V_WIDTH and FRONT_TO_BACK are read from the losses written: a width whose one
// -3 dB point lies where nothing was measured is twice the measured half-width, and COMMENT says so.
// With a noise floor no loss is deeper than the floor's (the strongest level less the floor),
// measured, mirrored or filled alike, and COMMENT gives the floor.
Msi makemsi(const MsiSource& source);

// A plot file as a cut of the Planet file: its readings at their angles (a vertical plot file's
// angle 0 is the horizon in front, turning downwards).
MsiCut msicut(const PlotFile& plot, const std::string& file);

// The Planet file's source from a session: its azimuth cut at elevation 0 and its vertical cut of
// the polarisation given ("" for the co-polar one: the polarisation whose strongest reading in those
// two cuts is highest), the other azimuth cuts' levels in the vertical plane, the losses relative to
// the session's strongest reading of either polarisation. `note` says which polarisation was taken
// and why. Throws naming the file when the session lacks the cuts or the polarisation.
MsiSource sessionmsi(const Session& session, const std::string& polarisation, std::string& note);

}  // namespace plpview
