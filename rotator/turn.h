// Turning the antenna: to a sweep's start, and through the sweep while the analyser sweeps. Every
// position is the rotator's own, its azimuth followed continuously (rotator/azimuth.h): arrival and
// the direction of every leg are judged on that, never modulo 360.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rotator/cutgeometry.h"
#include "rotator/rotctld.h"
#include "rotator/track.h"
#include "rotator/turnplan.h"

namespace antscan {

// How often the azimuth is polled while the antenna turns: a little more than four times a second.
inline constexpr std::chrono::milliseconds pollinterval{240};

// Seconds on the steady clock, the clock the scan and its azimuth track are timed with.
double clockseconds(std::chrono::steady_clock::time_point t);

// Where the turns show their progress: a line redrawn in place while the antenna turns (on a
// terminal), cleared by an empty text. The run decides how it is shown; none by default.
using Progress = std::function<void(std::string_view)>;

// How a turn to a position ended: where the antenna came to rest, how fast each axis turned there
// (degrees per second; 0 where it hardly moved) and how long it took to start.
struct Arrival {
    Position rest;
    double azspeed = 0, elspeed = 0;
    double startup = 0;
};

// Turns the antenna to the position and waits until both axes have come to rest within `landing`
// degrees of it (at rest: over four polls, the later two no farther on than the earlier two),
// showing the position in `progress` as it goes. With `sent`, the target has already gone out. A
// controller at rest a whole turn from the target by its report for 5 s stands there in its own
// frame: its azimuth is followed from the target then. Throws when it comes no closer for 10 s, or
// has not arrived in three times the time its speed needs for the distance (and 15 s more).
Arrival turnto(Rotator& rot, const Position& target, bool sent = false, const Progress& progress = {});

// The sweep of a plan's clockwise turn at the elevation given.
Sweep clockwise(const TurnPlan& plan, double elevation);

// How the program waits for a moment while the antenna turns: a plain sleep, or one that watches
// the analyser's port and throws when it has gone.
using Waiter = std::function<void(std::chrono::steady_clock::time_point)>;
void sleepuntil(std::chrono::steady_clock::time_point until);

// Turns through the sweep's legs; polls the position every `pollinterval` until `until` and returns
// what it saw. The first point is where the antenna rests when the first leg goes out. Leaves the
// rotator turning. Throws RotatorLost (rotator/sweepfailure.h) when the connection breaks.
std::vector<TrackPoint> turnthrough(Rotator& rot, const Sweep& sweep, std::chrono::steady_clock::time_point until,
                                    const Waiter& wait = sleepuntil, const Progress& progress = {});

// Degrees per second of the axis while it was turning in the track; 0 when it hardly moved.
double trackspeed(const std::vector<TrackPoint>& track, Axis axis = Axis::azimuth);

// Seconds from `from` until the axis first moved by more than half a degree in the track; 0 when
// it never did.
double startdelay(const std::vector<TrackPoint>& track, Axis axis, double from);

}  // namespace antscan
