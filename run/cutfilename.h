// The plot file of a cut in a plan of cuts.
#pragma once

#include <string>

#include "rotator/cutplan.h"

namespace antscan {

// The cut's plot file name without PATH: the parts the plan varies after the name
// ("yagi-H-el30.PLP", "yagi-vertical.PLP", "yagi-V.PLP").
std::string cutfilename(const CutPlan& plan, const Cut& cut, const std::string& testname);

}  // namespace antscan
