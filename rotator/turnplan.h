// Where the scan's turn goes within the rotator's range. A rotator counts azimuths in its own frame
// (0 to 360, -180 to 180, 0 to 450 ...) and refuses a target outside it, so the scan's start and
// every waypoint are expressed in the frame (START plus a whole number of turns) in which the whole
// turn fits. A whole turn covers every direction wherever it begins: where no frame fits it, it goes
// through the 360-degree window of the range nearest the antenna, and the readings are put at
// their azimuth less START, modulo 360, so that the plot's 0 degrees stays START.
#pragma once

#include <vector>

#include "rotator/rotctld.h"

namespace antscan {

// How near its target a rotator must come to have arrived, in degrees: controllers report whole
// degrees, stop a little short or hunt about their target.
inline constexpr double landing = 3.0;

struct TurnPlan {
    double begin = 0;      // the azimuth, in the rotator's frame, where the turn begins
    double approach = 0;   // where the antenna is sent before the scan: `begin`, or for a half turn
                           // `landing` degrees before it where the range allows, so that a rotator
                           // landing short of its target still starts at or before `begin`
    double plotoffset = 0; // the plot angle of `begin`: 0 unless a whole turn goes through a window
    bool whole = false;    // a whole turn: the readings are placed modulo 360
    std::vector<double> waypoints;  // the targets of the turn's legs, clockwise; the last at its end,
                                    // for a half turn `landing` beyond it where the range allows
};

// The azimuth `x` plus the whole number of turns, within the range, nearest to `near`; false when
// no such azimuth is within the range.
bool framenear(const RotatorRange& range, double x, double near, double& out);

// The turn clockwise through `angle` degrees (180 or 360) from `start`, for the antenna now at
// `azimuth`. Throws, naming the range and the START values that work, when the turn fits nowhere.
TurnPlan planturn(const RotatorRange& range, double start, double angle, double azimuth);

}  // namespace antscan
