// A plan of cuts: an antenna is known by more than one cut through its pattern. For each
// polarisation, an azimuth cut at each elevation (or one where the elevation stands), and the
// vertical plane: elevation sweeps at START and at START + 180 (rotator/cutgeometry.h), written as
// one 360-degree cut. The cuts of a polarisation are put in the order, and each turned the way,
// that leaves the rotator least to move between them: successive azimuth cuts turn in alternate
// directions, the two vertical sweeps go up and down, and the elevations are taken upwards or
// downwards as the antenna stands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rotator/cutgeometry.h"
#include "rotator/rotctld.h"
#include "rotator/turnplan.h"

namespace antscan {

enum class CutKind { azimuth, vertical };

struct Cut {
    CutKind kind = CutKind::azimuth;
    char polarisation = 0;   // 'H' or 'V'; 0 where the plan names none
    double elevation = 0;    // an azimuth cut's elevation
    CutGeometry geometry;    // its sweeps, each with where it starts
    bool halfplane = false;  // a vertical cut of one sweep: START + 180 is out of the rotator's reach
};

struct CutPlan {
    std::vector<Cut> cuts;
    bool byelevation = false;    // the azimuth cuts' elevations differ: their files are named by them
    bool bypolarisation = false; // two polarisations: the files are named by them
    double lowest = 0;           // where the vertical sweeps' elevation begins or ends
};

// What the plan keys ask for.
struct PlanKeys {
    std::string polarisations;         // POLARISATIONS: "H", "V", "HV", "VH"; empty: not named
    std::vector<double> elevations;    // ELEVATIONS; empty: where the elevation stands
    bool vertical = false;             // VERTICAL
};

// The plan on a rotator with this range, for the turn plan `turn` of the azimuth cuts (`angle`
// degrees from `start`), with the antenna now at `now`. Throws, naming the key and the range, for
// an elevation outside the range, ELEVATIONS or VERTICAL on a rotator that turns in azimuth only,
// or VERTICAL on an elevation range narrower than 180 degrees.
CutPlan plancuts(const PlanKeys& keys, const RotatorRange& range, const TurnPlan& turn, double start, double angle,
                 const Position& now);

// Turns each cut from `first` on the nearer way from where the one before it ends (from `now` for
// the first), keeping the cuts' order: a plan taken up again part way, in the order it was begun.
void steerfrom(CutPlan& plan, std::size_t first, const RotatorRange& range, const TurnPlan& turn, double start,
               double angle, const Position& now);

// The cut as the console names it: "elevation 30, H", "vertical, V".
std::string cutlabel(const Cut& cut);

// The vertical plane from where the antenna stands: sweeps at START and START + 180, each at its
// frame nearest the antenna, the nearer first, starting from the nearer end of the elevation range
// and the second going back the other way. Where no frame of the rotator holds START + 180, the
// half plane: one sweep at START, whose plot angle 0 is the lowest elevation.
// With `endnear`, the second sweep ends at the end of the elevation nearer to it instead (the
// horizon, where the operator turns the antenna on its mount between polarisations).
Cut verticalplane(const RotatorRange& range, double start, const Position& from,
                  std::optional<double> endnear = std::nullopt);

// How far, in degrees of the farther axis, the antenna moves between two positions.
double movebetween(const Position& a, const Position& b);

}  // namespace antscan
