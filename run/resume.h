// Resuming a plan of cuts that stopped part way: its session file on disk holds the first cuts of
// this very plan, and the run goes on from the next one.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "rotator/cutplan.h"
#include "run/settings.h"

namespace antscan {

// A cut that an earlier run measured, as the session file holds it.
struct KeptCut {
    std::vector<double> valLin;     // the readings in millivolts, from the dbm column
    std::vector<double> azimuth, elevation;
    std::vector<double> values;     // the values as its files hold them
    std::string stamp;              // its plot file's date line
    bool onfile = false;            // its plot file is there
    std::string kind;               // "azimuth" or "vertical", as its rows say
    std::string polarisation;       // "H", "V" or empty
    double lastangle = 0;           // its last row's plot angle
};

struct KeptSession {
    std::vector<KeptCut> cuts;      // cuts 1..k of the plan
    std::string date, antenna, elements, polarisation;
    // Each part of the session: its first cut (from 0) and when it was measured.
    std::vector<std::pair<std::size_t, std::string>> parts;
};

// The settings that make a plan, as the session file's "plan" line records them.
std::string planline(const ScanSettings& settings);

// The plan's cuts in their order, as the session file's "cuts" line records them:
// "1 elevation 0, H; 2 vertical, H".
std::string cutsline(const CutPlan& plan);

// The "measured" line of a session measured in parts: "cuts 1 to 8 from 16/12/26 03:10:00; cuts 9
// to 14 from 16/12/26 04:00:00"; empty for a session measured in one go.
std::string partsline(const std::vector<std::pair<std::size_t, std::string>>& parts, std::size_t cuts);

// What the plan needs to be made again in the order of a session on disk.
struct Replan {
    PlanKeys keys;
    RotatorRange range;
    TurnPlan turn;
    Position now;
};

// Looks at the session file under the name just typed, for a plan. Without one, or when the
// operator chooses to resume it, returns true (then `kept` holds its cuts and `plan` is put in its
// order); when it is of another plan (what differs is said), complete, or the operator says no,
// returns false: another name must be asked, for a session's files are never overwritten without
// the operator's word.
bool offerresume(const ScanSettings& settings, const std::string& frequency, const std::string& testname,
                 const Replan& replan, CutPlan& plan, KeptSession& kept);

// For a single cut that writes a session file (NOISEFLOOR): false, having said so, when the name
// holds a plan's session, which a single cut must not replace; a single cut's own is replaced with
// its plot file.
bool singlecutmayreplace(const ScanSettings& settings, const std::string& testname);

}  // namespace antscan
