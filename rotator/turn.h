// Turning the antenna: to the scan's start, and through the scan angle while the analyser sweeps.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "rotator/rotctld.h"
#include "rotator/track.h"
#include "rotator/turnplan.h"

namespace antscan {

// How often the azimuth is polled while the antenna turns: a little more than four times a second.
inline constexpr std::chrono::milliseconds pollinterval{240};

// Degrees (or seconds) to one decimal, as the messages about the rotator give them.
std::string onedecimal(double value);

// Degrees in their shortest form, as settings and file names give them: 30, -15.5, 360.
std::string degreestext(double value);

// Seconds on the steady clock, the clock the scan and its azimuth track are timed with.
double clockseconds(std::chrono::steady_clock::time_point t);

// The angle between two azimuths, taken modulo 360: 0 to 180 degrees.
double azimuthapart(double a, double b);

// How a turn to a position ended: where the antenna came to rest, and how fast it turned there
// (degrees per second; 0 when it hardly moved).
struct Arrival {
    Position rest;
    double speed = 0;
};

// Turns the antenna to the position and waits until it has come to rest within `landing` degrees of
// it (azimuths compared modulo 360; at rest: three polls in a row within a degree of each other),
// showing the azimuth on a terminal as it goes. Throws when it comes no closer for 10 s, or has not
// arrived in three times the time its speed needs for the distance (and 15 s more).
Arrival turnto(Rotator& rot, double azimuth, double elevation);

// The axis a scan turns.
enum class Axis { azimuth, elevation };

// One scan's turn: the targets of its legs in order, the axis that turns and which way.
struct Sweep {
    std::vector<Position> legs;
    Axis axis = Axis::azimuth;
    int direction = 1;      // 1: clockwise (azimuth) or upwards (elevation); -1 the other way
    double begin = 0;       // where the axis begins the turn
    std::string label;      // the progress line's start ("cut 2 of 3: elevation 30"); empty: "Scanning"
};

// The sweep of a plan's clockwise turn at the elevation given.
Sweep clockwise(const TurnPlan& plan, double elevation);

// Turns through the sweep's legs; polls the position every `pollinterval` until `until` and returns
// what it saw. The first point is where the antenna rests when the first leg goes out. Leaves the
// rotator turning.
std::vector<TrackPoint> turnthrough(Rotator& rot, const Sweep& sweep, std::chrono::steady_clock::time_point until);

// Degrees per second while the antenna was turning in the track; 0 when it hardly moved.
double trackspeed(const std::vector<TrackPoint>& track);

}  // namespace antscan
