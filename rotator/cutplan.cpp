/*
 * Builds the list of cuts a run makes and the rotator sweeps of each. plancuts checks the keys
 * against the rotator's range first. Then, for each polarisation in turn, it tries the elevations
 * as given and reversed, with the vertical plane last or first. A Planner turns every cut the
 * nearer way from where the one before ends, and the order with the least movement is kept.
 * verticalplane builds the vertical plane from elevationsweep; steerfrom recomputes the ways round
 * for a plan taken up part way, keeping its order.
 */
#include "rotator/cutplan.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "numbers/decimals.h"
#include "rotator/turn.h"

namespace antscan {

namespace {

std::string elrange(const RotatorRange& range) {
    return degreestext(range.minel) + " to " + degreestext(range.maxel) + " degrees";
}

// Throws before anything is planned; the azimuth-only check comes first, so on such a rotator the
// message names that rather than the elevation range.
void checkkeys(const PlanKeys& keys, const RotatorRange& range) {
    if (range.azonly && (!keys.elevations.empty() || keys.vertical)) {
        throw std::runtime_error(std::string("the rotator turns in azimuth only, so key ") +
                                 (keys.elevations.empty() ? "VERTICAL" : "ELEVATIONS") +
                                 " in section [ROTATOR] cannot be used (its elevation range is " + elrange(range) + ")");
    }
    for (const double e : keys.elevations) {
        if (e < range.minel || e > range.maxel) {
            throw std::runtime_error("the elevation " + degreestext(e) +
                                     " of key ELEVATIONS in section [ROTATOR] is outside the rotator's elevation range of " +
                                     elrange(range));
        }
    }
    if (keys.vertical && !(std::isfinite(range.minel) && std::isfinite(range.maxel))) {
        throw std::runtime_error("key VERTICAL in section [ROTATOR] needs the rotator's elevation range, which rotctld "
                                 "does not report (\\dump_state)");
    }
    if (keys.vertical && !(range.maxel - range.minel >= 180)) {
        throw std::runtime_error("key VERTICAL in section [ROTATOR] needs an elevation range of 180 degrees, and the "
                                 "rotator's is " + elrange(range));
    }
}

// An elevation sweep at azimuth `az` (whose plot angle 0 lies at elevation `origin`), upwards from
// the lowest elevation or downwards from 180 above it.
Sweep elevationsweep(const RotatorRange& range, double az, double origin, int direction) {
    Sweep sweep;
    // top is 180 above the lowest elevation, not range.maxel; VERTICAL is refused unless maxel -
    // minel is at least 180, so on -90 to 90 the sweep runs from -90 to 90.
    const double lowest = range.minel, top = range.minel + 180;
    sweep.axis = Axis::elevation;
    sweep.direction = direction;
    sweep.begin = direction > 0 ? lowest : top;
    sweep.approach = {az, sweep.begin};
    sweep.legs = {{az, direction > 0 ? top : lowest}};
    sweep.origin = origin;
    return sweep;
}

}  // namespace

Cut verticalplane(const RotatorRange& range, double start, const Position& now, std::optional<double> endnear) {
    Cut cut;
    cut.kind = CutKind::vertical;
    double front = start, back = start + 180;
    framenear(range, start, now.azimuth, front);
    const bool reachback = framenear(range, start + 180, now.azimuth, back);
    const double lowest = range.minel, top = range.minel + 180;
    // Starts from the end of the elevation range nearer the antenna, upwards on a tie: at
    // elevation 170 on 0 to 180, |170 - 0| = 170 exceeds |170 - 180| = 10, so the first sweep runs
    // down from 180.
    int direction = std::abs(now.elevation - lowest) <= std::abs(now.elevation - top) ? 1 : -1;
    // With endnear the direction comes from it instead: endnear 0 on 0 to 180 gives 1, so in the
    // whole plane the second sweep, going -1, ends at 0.
    if (endnear) direction = std::abs(*endnear - lowest) <= std::abs(*endnear - top) ? 1 : -1;
    // One sweep at START, whose origin at the lowest elevation makes its plot angles run from 0 to
    // 180.
    if (!reachback) {
        cut.halfplane = true;
        cut.geometry.scanangle = 180;
        cut.geometry.sweeps.push_back(elevationsweep(range, front, lowest, direction));
        return cut;
    }
    cut.geometry.scanangle = 360;
    cut.geometry.whole = true;
    // The sweep whose azimuth is nearer the antenna goes first; on equal distance the front one
    // does.
    const bool backfirst = std::abs(back - now.azimuth) < std::abs(front - now.azimuth);
    double second = 0;
    if (backfirst) {
        // The second sweep's azimuth is taken near the first's, keeping the move between them
        // short: a G-5500 at (200, 170) with START 0 sweeps at 180 first, then at 360 rather than
        // 0.
        framenear(range, start, back, second);
        // Origin -180 makes plot angle = elevation + 180 on the back sweep, and origin 0 makes it
        // the elevation on the front: on -90 to 90 the front covers 270 through 0 to 90 modulo
        // 360, the back 90 to 270.
        cut.geometry.sweeps = {elevationsweep(range, back, -180, direction), elevationsweep(range, second, 0, -direction)};
    } else {
        framenear(range, start + 180, front, second);
        cut.geometry.sweeps = {elevationsweep(range, front, 0, direction), elevationsweep(range, second, -180, -direction)};
    }
    return cut;
}

namespace {

// Where the plan stands while it is put together.
struct Planner {
    // References to the caller's objects, which must outlive the Planner; each Planner lives only
    // inside the call that makes it.
    const RotatorRange& range;
    const TurnPlan& turn;
    double start, angle;

    // An azimuth cut at elevation e, clockwise from the turn's beginning or back from its end.
    Cut azimuthcut(double e, bool clockwisecut) const {
        Cut cut;
        cut.elevation = e;
        cut.geometry.scanangle = angle;
        cut.geometry.whole = turn.whole;
        if (clockwisecut) {
            cut.geometry.sweeps.push_back(clockwise(turn, e));
            return cut;
        }
        // Back the other way: from the clockwise turn's end to its beginning, with the same margins.
        Sweep sweep;
        // The back sweep begins where the clockwise turn ends and is placed so that plot angle =
        // azimuth - turn.begin + turn.plotoffset, so its readings fall on the clockwise cut's
        // angles.
        const double end = turn.begin + angle;
        // Outside a whole turn the approach lies `landing` beyond the end, held within the
        // rotator's maximum; a whole turn starts exactly at its end.
        sweep.approach = {turn.whole ? end : std::min(end + landing, range.maxaz), e};
        sweep.direction = -1;
        sweep.begin = end;
        sweep.origin = turn.begin - turn.plotoffset;
        // Intermediate targets every 90 degrees back from the end: angle 180 from 0 gives one leg
        // at 90 before the last; angle 90 gives none.
        for (double a = angle - 90; a > 0; a -= 90) sweep.legs.push_back({turn.begin + a, e});
        sweep.legs.push_back({turn.whole ? turn.begin : std::max(turn.begin - landing, range.minaz), e});
        cut.geometry.sweeps.push_back(sweep);
        return cut;
    }

    // The nearer way round of the azimuth cut at e, or the vertical plane, from `now`; a vertical
    // plane that ends a polarisation before the next ends nearer the horizon.
    Cut nearest(const Cut& what, const Position& now, bool beforechange) const {
        // A vertical plane that ends a polarisation before another is asked to end near elevation
        // 0.
        if (what.kind == CutKind::vertical) {
            return verticalplane(range, start, now, beforechange ? std::optional<double>(0) : std::nullopt);
        }
        // Both ways are built and the one whose first approach is nearer wins; on a tie, the
        // clockwise one.
        Cut cw = azimuthcut(what.elevation, true), ccw = azimuthcut(what.elevation, false);
        return movebetween(now, ccw.geometry.sweeps.front().approach) <
                       movebetween(now, cw.geometry.sweeps.front().approach)
                   ? ccw
                   : cw;
    }
};

Position endof(const Cut& cut) { return cut.geometry.sweeps.back().legs.back(); }

}  // namespace

double movebetween(const Position& a, const Position& b) {
    // The larger of the two axis differences: from (0, 0) to (90, 30) it is 90.
    return std::max(std::abs(a.azimuth - b.azimuth), std::abs(a.elevation - b.elevation));
}

CutPlan plancuts(const PlanKeys& keys, const RotatorRange& range, const TurnPlan& turn, double start, double angle,
                 const Position& now) {
    checkkeys(keys, range);
    CutPlan plan;
    // Files are named by elevation or polarisation only where the plan has more than one of it.
    plan.byelevation = keys.elevations.size() > 1;
    plan.bypolarisation = keys.polarisations.size() > 1;
    plan.lowest = range.minel;
    const Planner planner{range, turn, start, angle};
    // No POLARISATIONS gives a single round whose polarisation is 0, the value Cut uses for none.
    const std::string pols = keys.polarisations.empty() ? std::string(1, '\0') : keys.polarisations;
    // Without ELEVATIONS, one azimuth cut at the elevation where the antenna stands.
    const std::vector<double> levels = keys.elevations.empty() ? std::vector<double>{now.elevation} : keys.elevations;
    // Carries the end of each polarisation's chosen order into the next: with HV at 0 and 90 from
    // (0, 0), H ends at 90, so V takes 90 first and then 0.
    Position at = now;
    for (std::size_t g = 0; g < pols.size(); ++g) {
        const char pol = pols[g];
        // The elevations upwards or downwards, the vertical plane before or after them: whichever
        // leaves the least to move, each cut turned the nearer way round (the plan's own order
        // where they are equal).
        std::vector<Cut> best;
        double bestcost = 0;
        for (const bool reversed : {false, true}) {
            for (const bool verticalfirst : {false, true}) {
                // Without VERTICAL only two orders are tried, the elevations as given and
                // reversed.
                if (verticalfirst && !keys.vertical) continue;
                std::vector<Cut> order;
                for (const double e : levels) order.push_back({CutKind::azimuth, pol, e, {}, false});
                if (reversed) std::reverse(order.begin(), order.end());
                if (keys.vertical) order.insert(verticalfirst ? order.begin() : order.end(), Cut{CutKind::vertical, pol, 0, {}, false});
                Position from = at;
                double cost = 0;
                for (std::size_t c = 0; c < order.size(); ++c) {
                    Cut& cut = order[c];
                    // Only the last cut of a polarisation followed by another is marked, so a
                    // vertical plane there ends near the horizon.
                    cut = planner.nearest(cut, from, c + 1 == order.size() && g + 1 < pols.size());
                    // nearest builds a new Cut without the polarisation, so it is set again.
                    cut.polarisation = pol;
                    for (const Sweep& sweep : cut.geometry.sweeps) {
                        // Counts every move to a sweep's approach, including the one between the
                        // two vertical sweeps; travel along the sweeps is not counted.
                        cost += movebetween(from, sweep.approach);
                        from = sweep.legs.back();
                    }
                }
                // Must be lower by more than 1e-9, so among equal orders the first tried,
                // elevations as given with the vertical plane last, is kept.
                if (best.empty() || cost < bestcost - 1e-9) {
                    best = std::move(order);
                    bestcost = cost;
                }
            }
        }
        at = endof(best.back());
        plan.cuts.insert(plan.cuts.end(), best.begin(), best.end());
    }
    return plan;
}

std::string cutlabel(const Cut& cut) {
    std::string label = cut.kind == CutKind::vertical ? "vertical" : "elevation " + degreestext(cut.elevation);
    // A polarisation of 0 adds nothing, leaving "elevation 30" alone.
    if (cut.polarisation) label += std::string(", ") + cut.polarisation;
    return label;
}

void steerfrom(CutPlan& plan, std::size_t first, const RotatorRange& range, const TurnPlan& turn, double start,
               double angle, const Position& now) {
    const Planner planner{range, turn, start, angle};
    Position from = now;
    // Cuts before `first` stay as they are; from `first` on each is rebuilt from the previous
    // cut's end, in the order already planned.
    for (std::size_t k = first; k < plan.cuts.size(); ++k) {
        Cut& cut = plan.cuts[k];
        // The stored polarisations stand in for plancuts' marking: the last cut before a change of
        // polarisation gets its vertical plane ended near the horizon.
        const bool beforechange = k + 1 < plan.cuts.size() && plan.cuts[k + 1].polarisation != cut.polarisation;
        const char pol = cut.polarisation;
        cut = planner.nearest(cut, from, beforechange);
        cut.polarisation = pol;
        from = endof(cut);
    }
}

}  // namespace antscan
