// The geometry of a cut: the sweeps that measure it, and how the position of the antenna at each
// reading becomes an angle of the cut's plot.
//
// The azimuth a, counted from START, turns clockwise seen from above; the elevation e tilts the
// antenna up, the elevation axis turning with the azimuth. At a = e = 0 the boresight faces the
// source on the horizon, and the source lies, in the antenna's own frame (x' boresight, y' its
// left, z' its up), at (cos e cos a, sin a, -sin e cos a). So an azimuth cut at elevation 0 is the
// horizontal plane; tilting the antenna up by e at a = 0 puts the source e below the boresight, and
// at a = 180 it puts it 180 + e below: elevation sweeps at START and at START + 180 together give
// the whole vertical plane, whose plot angle is measured from the boresight downwards (0 the
// horizon in front, 90 straight down, 180 the horizon behind, 270 straight up).
#pragma once

#include <string>
#include <vector>

#include "rotator/rotctld.h"

namespace antscan {

// The axis a sweep turns.
enum class Axis { azimuth, elevation };

// One turn of one axis while the analyser sweeps once.
struct Sweep {
    Position approach;             // where the antenna comes to rest before the sweep
    std::vector<Position> legs;    // the targets of its legs, in order
    Axis axis = Axis::azimuth;
    int direction = 1;             // 1: clockwise (azimuth) or upwards (elevation); -1 the other way
    double begin = 0;              // where the axis begins the turn, in the rotator's frame
    double origin = 0;             // the axis's value at the plot's angle 0: plot angle = value - origin
    std::string label;             // the progress line's start ("cut 2 of 3: elevation 30"); empty: "Scanning"
};

struct CutGeometry {
    std::vector<Sweep> sweeps;
    double scanangle = 360;  // the plot's angles run from 0 to this
    bool whole = false;      // the plot is a whole circle: its angles are taken modulo 360
};

// The angle of a position along an axis, and along a sweep's axis.
inline double axisof(const Position& p, Axis axis) { return axis == Axis::azimuth ? p.azimuth : p.elevation; }
inline double axisvalue(const Sweep& sweep, const Position& p) { return axisof(p, sweep.axis); }

}  // namespace antscan
