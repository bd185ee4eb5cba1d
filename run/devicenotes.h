// What the devices' steps tell the operator: the analyser's set-up changes, the count of readings
// and the advice on POINTS, and the rotator's progress line.
#pragma once

#include <cstdint>
#include <string>

#include "analyser/readout.h"
#include "rotator/turn.h"
#include "run/seams.h"

namespace antscan {

// One console line for a setting readyreadout changed.
void showreadoutchange(Operator& op, const ReadoutChange& change);

// "Read all N values": the count the analyser sent when it ends its replies with its prompt (it is
// then every reading), else POINTS.
void showreadcount(Operator& op, std::size_t count, bool prompts, std::int64_t Npoints);

// Says, when the analyser sent another number of readings than POINTS asks for, that the plot file
// holds all it sent and what to set in the settings file.
void showpointsadvice(Operator& op, std::int64_t count, std::int64_t Npoints, const std::string& settingsfile);

// The console's progress line, for the rotator's turns.
Progress consoleprogress();

}  // namespace antscan
