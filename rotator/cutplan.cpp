#include "rotator/cutplan.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace antscan {

namespace {

std::string elrange(const RotatorRange& range) {
    return degreestext(range.minel) + " to " + degreestext(range.maxel) + " degrees";
}

}  // namespace

CutPlan plancuts(const std::string& polarisations, const std::vector<double>& elevations, bool vertical,
                 const RotatorRange& range, double elevation) {
    if (range.azonly && (!elevations.empty() || vertical)) {
        throw std::runtime_error(std::string("the rotator turns in azimuth only, so key ") +
                                 (elevations.empty() ? "VERTICAL" : "ELEVATIONS") +
                                 " in section [ROTATOR] cannot be used (its elevation range is " + elrange(range) + ")");
    }
    for (const double e : elevations) {
        if (e < range.minel || e > range.maxel) {
            throw std::runtime_error("the elevation " + degreestext(e) +
                                     " of key ELEVATIONS in section [ROTATOR] is outside the rotator's elevation range of " +
                                     elrange(range));
        }
    }
    if (vertical && !(std::isfinite(range.minel) && std::isfinite(range.maxel))) {
        throw std::runtime_error("key VERTICAL in section [ROTATOR] needs the rotator's elevation range, which rotctld "
                                 "does not report (\\dump_state)");
    }
    if (vertical && !(range.maxel - range.minel >= 180)) {
        throw std::runtime_error("key VERTICAL in section [ROTATOR] needs an elevation range of 180 degrees, and the "
                                 "rotator's is " + elrange(range));
    }
    CutPlan plan;
    plan.byelevation = elevations.size() > 1;
    plan.bypolarisation = polarisations.size() > 1;
    plan.lowest = range.minel;
    const std::string pols = polarisations.empty() ? std::string(1, '\0') : polarisations;
    const std::vector<double> levels = elevations.empty() ? std::vector<double>{elevation} : elevations;
    bool clockwise = true;
    for (const char pol : pols) {
        for (const double e : levels) {
            plan.cuts.push_back({CutKind::azimuth, pol, e, clockwise});
            clockwise = !clockwise;
        }
        if (vertical) plan.cuts.push_back({CutKind::vertical, pol, 0, true});
    }
    return plan;
}

std::string cutfilename(const CutPlan& plan, const Cut& cut, const std::string& testname) {
    std::string name = testname;
    if (plan.bypolarisation) name += std::string("-") + cut.polarisation;
    if (cut.kind == CutKind::vertical) {
        name += "-vertical";
    } else if (plan.byelevation) {
        name += "-el" + degreestext(cut.elevation);
    }
    return name + ".PLP";
}

std::string cutlabel(const Cut& cut) {
    std::string label = cut.kind == CutKind::vertical ? "vertical" : "elevation " + degreestext(cut.elevation);
    if (cut.polarisation) label += std::string(", ") + cut.polarisation;
    return label;
}

CutTurn cutturn(const Cut& cut, const CutPlan& plan, const TurnPlan& turn, const RotatorRange& range, double angle,
                double startazimuth) {
    CutTurn out;
    if (cut.kind == CutKind::vertical) {
        out.approach = {startazimuth, plan.lowest};
        out.sweep.axis = Axis::elevation;
        out.sweep.begin = plan.lowest;
        out.sweep.legs = {{startazimuth, plan.lowest + 180}};
        return out;
    }
    if (cut.clockwise) {
        out.approach = {turn.approach, cut.elevation};
        out.sweep = clockwise(turn, cut.elevation);
        return out;
    }
    // Back the other way: from the clockwise turn's end to its beginning, with the same margins.
    const double end = turn.begin + angle;
    out.approach = {turn.whole ? end : std::min(end + landing, range.maxaz), cut.elevation};
    out.sweep.direction = -1;
    out.sweep.begin = end;
    for (double a = angle - 90; a > 0; a -= 90) out.sweep.legs.push_back({turn.begin + a, cut.elevation});
    out.sweep.legs.push_back({turn.whole ? turn.begin : std::max(turn.begin - landing, range.minaz), cut.elevation});
    return out;
}

}  // namespace antscan
