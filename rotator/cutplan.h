// A plan of cuts: an antenna is known by more than one cut through its pattern. For each
// polarisation, an azimuth cut at each elevation (or one where the elevation stands), then the
// vertical cut, in which the elevation turns through 180 degrees at azimuth START. Successive
// azimuth cuts turn in alternate directions, so no time goes into turning back.
//
// The geometry: the rotator's azimuth a, counted from START, turns clockwise seen from above; its
// elevation e tilts the antenna up, the elevation axis turning with the azimuth. At a = e = 0 the
// antenna's boresight faces the source on the horizon, and the source lies, in the antenna's own
// frame (x' boresight, y' its left, z' its up), at (cos e cos a, sin a, -sin e cos a).
#pragma once

#include <string>
#include <vector>

#include "rotator/rotctld.h"
#include "rotator/turn.h"
#include "rotator/turnplan.h"

namespace antscan {

enum class CutKind { azimuth, vertical };

struct Cut {
    CutKind kind = CutKind::azimuth;
    char polarisation = 0;   // 'H' or 'V'; 0 where the plan names none
    double elevation = 0;    // an azimuth cut's elevation
    bool clockwise = true;   // an azimuth cut's direction
};

struct CutPlan {
    std::vector<Cut> cuts;
    bool byelevation = false;    // the azimuth cuts' elevations differ: their files are named by them
    bool bypolarisation = false; // two polarisations: the files are named by them
    double lowest = 0;           // where the vertical cut's elevation begins
};

// The plan for POLARISATIONS ("H", "V", "HV" ...), ELEVATIONS and VERTICAL on a rotator with this
// range, whose elevation now is `elevation`. Throws, naming the key and the range, for an elevation
// outside the range, ELEVATIONS or VERTICAL on a rotator that turns in azimuth only, or VERTICAL on
// an elevation range narrower than 180 degrees.
CutPlan plancuts(const std::string& polarisations, const std::vector<double>& elevations, bool vertical,
                 const RotatorRange& range, double elevation);

// The cut's plot file name without PATH: the parts the plan varies after the name
// ("yagi-H-el30.PLP", "yagi-vertical.PLP", "yagi-V.PLP").
std::string cutfilename(const CutPlan& plan, const Cut& cut, const std::string& testname);

// The cut as the console names it: "elevation 30, H", "vertical, V".
std::string cutlabel(const Cut& cut);

// The turn of one cut. An azimuth cut follows the turn plan at its elevation, clockwise or back
// the other way; the vertical cut turns the elevation up through 180 degrees from the lowest, at
// the azimuth `startazimuth` (START in the rotator's frame). Also where the antenna goes first.
struct CutTurn {
    Position approach;
    Sweep sweep;
};
CutTurn cutturn(const Cut& cut, const CutPlan& plan, const TurnPlan& turn, const RotatorRange& range,
                double angle, double startazimuth);

}  // namespace antscan
