// Turning the antenna: to the scan's start, and through the scan angle while the analyser sweeps.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "rotator/rotctld.h"
#include "rotator/track.h"

namespace antscan {

// How often the azimuth is polled while the antenna turns: a little more than four times a second.
inline constexpr std::chrono::milliseconds pollinterval{240};

// Degrees (or seconds) to one decimal, as the messages about the rotator give them.
std::string onedecimal(double value);

// Seconds on the steady clock, the clock the scan and its azimuth track are timed with.
double clockseconds(std::chrono::steady_clock::time_point t);

// Turns the antenna to the azimuth and waits until it has come to rest within a degree of it,
// showing the azimuth on a terminal as it goes. Returns the speed it turned at, in degrees per second, or 0
// when it hardly moved. Throws when it stops short for 10 s.
double turnto(Rotator& rot, double azimuth);

// Turns clockwise from `start` through `angle` degrees, in legs of at most 90 degrees so that every
// rotator, one limited to 0 to 360 degrees too, takes the clockwise way; polls the azimuth every
// `pollinterval` until `until` and returns what it saw. Leaves the rotator turning.
std::vector<TrackPoint> turnthrough(Rotator& rot, double start, double angle, std::chrono::steady_clock::time_point until);

// Degrees per second while the antenna was turning in the track; 0 when it hardly moved.
double trackspeed(const std::vector<TrackPoint>& track);

}  // namespace antscan
