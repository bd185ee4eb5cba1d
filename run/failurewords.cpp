/*
 * Sorts failures by their concrete type into those that lose the cut under way and the rest, and
 * words them for the operator. A sweep that ran out of time gets the time setting for its axis
 * appended, and a single cut's failure gets the lost plot file noted.
 */
#include "run/failurewords.h"
#include "numbers/decimals.h"

#include "analyser/tracefailure.h"
#include "rotator/sweepfailure.h"
#include "rotator/turn.h"

namespace antscan {

bool losescut(const std::exception& e) {
    // Six failure types end the cut; any other exception, such as the console input ending, does
    // not.
    return dynamic_cast<const CaptureFailure*>(&e) || dynamic_cast<const ScaleFailure*>(&e) ||
           dynamic_cast<const RotatorLost*>(&e) || dynamic_cast<const AxisMoved*>(&e) ||
           dynamic_cast<const StoppedShort*>(&e) || dynamic_cast<const CoverageShort*>(&e);
}

std::string failurewords(const std::exception& e) {
    if (const auto* c = dynamic_cast<const CoverageShort*>(&e)) {
        // A sweep of the elevation is timed by TROT_VERTICAL; any other axis by TROT.
        const std::string key = c->axis == Axis::elevation ? "TROT_VERTICAL" : "TROT";
        return std::string(e.what()) + "; " +
               (c->speed > 0 ? "set " + key + " = " + std::to_string(c->enough) + " or more (the rotator turned at about " +
                                   onedecimal(c->speed) + " degrees per second)"
                             : std::string("the rotator did not turn"));
    }
    return e.what();
}

std::string singlecutwords(const std::exception& e) {
    return failurewords(e) + (losescut(e) ? "; no plot file was written" : "");
}

}  // namespace antscan
