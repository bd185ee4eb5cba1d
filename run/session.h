// A run that measures a whole plan of cuts: every cut's plot file as soon as it is measured, on
// one scale for the session, and the session file beside them.
#pragma once

#include <string>

#include "plotfile/plotfile.h"
#include "rotator/cutplan.h"
#include "rotator/turnplan.h"
#include "run/resume.h"
#include "run/seams.h"
#include "run/settings.h"

namespace antscan {

// What the run has found out before the first cut.
struct SessionStart {
    std::string frequency;   // as sent to the analyser
    std::string testname;
    std::string rotatorname;
    RotatorRange range;
    TurnPlan turn;
    CutPlan cuts;
    KeptSession kept;        // the cuts an earlier run measured, when this run resumes its plan
};

// Measures the cuts in order (from the first one not kept), asking the go-ahead before the first
// and at each change of polarisation, the antenna's name and elements after the first; then, with
// NOISEFLOOR, the noise floor. An error, or the end of input, keeps the cuts measured so far in
// their files and says which.
void runsession(Analyser& TSA, Turner& rot, Operator& op, const ScanSettings& settings, const SessionStart& start);

// The time a sweep of `angle` degrees needs at `speed` and the advice when `seconds` is less:
// "cuts 1 and 3" ... "set TROT = 63 or more"; empty when the time is enough or the speed unknown.
std::string speedadvice(const std::string& cuts, const std::string& axis, double angle, double speed, double startup,
                        std::int64_t seconds, const std::string& key);

}  // namespace antscan
