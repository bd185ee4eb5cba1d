#include "rotator/turnplan.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "angles/angles.h"
#include "numbers/decimals.h"
#include "rotator/turn.h"

namespace antscan {
namespace {

// What the rotator's arithmetic may leave over on its range's limits.
constexpr double slack = 1e-6;

// The whole numbers k with lo <= x + 360 k <= hi, as the frame nearest `near`; false when none.
bool nearestframe(double x, double lo, double hi, double near, double& out) {
    const double kmin = std::ceil((lo - x - slack) / 360);
    const double kmax = std::floor((hi - x + slack) / 360);
    if (kmin > kmax) return false;
    const double k = std::clamp(nearestturn((near - x) / 360), kmin, kmax);
    out = x + 360 * k;
    return true;
}

}  // namespace

bool framenear(const RotatorRange& range, double x, double near, double& out) {
    if (!range.known) {
        out = x + 360 * nearestturn((near - x) / 360);
        return true;
    }
    return nearestframe(x, range.minaz, range.maxaz, near, out);
}

namespace {

std::string rangetext(const RotatorRange& range) { return degreestext(range.minaz) + " to " + degreestext(range.maxaz) + " degrees"; }

}  // namespace

TurnPlan planturn(const RotatorRange& range, double start, double angle, double azimuth) {
    TurnPlan plan;
    plan.whole = angle >= 360;
    bool fits = true;
    if (!range.known) {
        plan.begin = start;
    } else if (!nearestframe(start, range.minaz, range.maxaz - angle, azimuth, plan.begin)) {
        const double width = range.maxaz - range.minaz;
        if (plan.whole && width >= 360 - slack) {
            plan.begin = std::clamp(azimuth, range.minaz, range.maxaz - 360);
            plan.plotoffset = wrap360(plan.begin - start);
        } else {
            fits = false;
        }
    }
    if (!fits) {
        const double width = range.maxaz - range.minaz;
        if (width < angle) {
            throw std::runtime_error("the rotator's range of " + rangetext(range) + " is narrower than the " +
                                     degreestext(angle) + " degrees of ANGLES in section [TSA]; no START works" +
                                     (width >= 180 ? "; ANGLES = 180 fits with START from " + degreestext(range.minaz) +
                                                         " to " + degreestext(range.maxaz - 180)
                                                   : ""));
        }
        throw std::runtime_error("a scan of " + degreestext(angle) + " degrees clockwise from START = " +
                                 degreestext(start) + " in section [ROTATOR] does not fit the rotator's range of " +
                                 rangetext(range) + "; START from " + degreestext(range.minaz) + " to " +
                                 degreestext(range.maxaz - angle) + " (or 360 degrees more or less) works");
    }
    // Legs of at most 90 degrees: each target is less than half a turn ahead, so it is reached clockwise.
    for (double a = 90; a < angle; a += 90) plan.waypoints.push_back(plan.begin + a);
    plan.approach = plan.begin;
    if (plan.whole) {
        plan.waypoints.push_back(plan.begin + angle);
    } else {
        // A half turn must cover both its ends: it starts a little before and aims a little beyond.
        plan.approach = std::max(plan.begin - landing, range.minaz);
        plan.waypoints.push_back(std::min(plan.begin + angle + landing, range.maxaz));
    }
    return plan;
}

}  // namespace antscan
