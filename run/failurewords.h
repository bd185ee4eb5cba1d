// The operator's words for what went wrong: the devices' failures carry their facts, and the run
// says them with what to set and what became of the cut under way.
#pragma once

#include <exception>
#include <string>

namespace antscan {

// True for a failure that ends the cut under way before its plot file is written: its readings did
// not all come or could not be scaled, the sweep did not cover its turn, or the rotator was lost
// during it.
bool losescut(const std::exception& e);

// The failure as the operator is told it: its own facts and, for a sweep the time ran out on, the
// time to set (TROT, or TROT_VERTICAL for a sweep of the elevation).
std::string failurewords(const std::exception& e);

// The words for a failure of a single cut: as failurewords, and "no plot file was written" where the
// cut was lost.
std::string singlecutwords(const std::exception& e);

}  // namespace antscan
