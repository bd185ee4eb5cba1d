#include "rotator/turn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "numbers/decimals.h"
#include "rotator/sweepfailure.h"

namespace antscan {
namespace {

using Clock = std::chrono::steady_clock;

void show(const Progress& progress, std::string_view text) {
    if (progress) progress(text);
}

double along(const TrackPoint& p, Axis axis) { return axis == Axis::azimuth ? p.azimuth : p.elevation; }

}  // namespace

double clockseconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

void sleepuntil(Clock::time_point until) { std::this_thread::sleep_until(until); }

double trackspeed(const std::vector<TrackPoint>& track, Axis axis) {
    // The median over the polls that saw the axis moving all through: a poll with no motion before
    // or after it (starting up, arriving part way through) would show it slower than it turns, so a
    // move over in a poll or two gives no speed rather than too low a one.
    auto step = [&](std::size_t k) { return std::abs(along(track[k], axis) - along(track[k - 1], axis)); };
    std::vector<double> speeds;
    double moved = 0;
    for (std::size_t k = 2; k + 1 < track.size(); ++k) {
        const double seconds = track[k].t - track[k - 1].t;
        if (step(k) > 0.05 && step(k - 1) > 0.05 && step(k + 1) > 0.05 && seconds > 0) {
            speeds.push_back(step(k) / seconds);
            moved += step(k);
        }
    }
    if (speeds.empty() || moved <= 1) return 0;
    std::sort(speeds.begin(), speeds.end());
    return speeds[speeds.size() / 2];
}

double startdelay(const std::vector<TrackPoint>& track, Axis axis, double from) {
    for (const TrackPoint& p : track) {
        if (std::abs(along(p, axis) - along(track.front(), axis)) > 0.5) return std::max(0.0, p.t - from);
    }
    return 0;
}

Arrival turnto(Rotator& rot, const Position& goal, bool sent, const Progress& progress) {
    const double azimuth = goal.azimuth, elevation = goal.elevation;
    std::vector<TrackPoint> track;
    Position now = rotatorposition(rot);
    const auto began = Clock::now();
    track.push_back({clockseconds(began), now.azimuth, now.elevation});
    // How far the antenna has still to go: the farther of the two axes, in the rotator's frame.
    auto distance = [&](const Position& p) {
        return std::max(std::abs(p.azimuth - azimuth), std::abs(p.elevation - elevation));
    };
    if (!sent && distance(now) <= landing) return {now, 0, 0, 0};
    if (!sent) rotatorset(rot, azimuth, elevation);
    const bool tilting = std::abs(now.elevation - elevation) > landing;
    auto where = [&](const Position& p) {
        return tilting ? "azimuth " + onedecimal(p.azimuth) + ", elevation " + onedecimal(p.elevation)
                       : onedecimal(p.azimuth) + " degrees";
    };
    const std::string target =
        tilting ? "azimuth " + onedecimal(azimuth) + ", elevation " + onedecimal(elevation) : onedecimal(azimuth);
    const double initial = distance(now);
    double closest = initial;
    auto lastprogress = began;
    std::vector<Position> recent;  // the last polls, to see the antenna at rest
    for (;;) {
        std::this_thread::sleep_for(pollinterval);
        show(progress, "Turning to " + target + (tilting ? "" : " degrees") + ": now at " + where(now));
        now = rotatorposition(rot);
        const auto t = Clock::now();
        track.push_back({clockseconds(t), now.azimuth, now.elevation});
        if (distance(now) < closest - 0.5) {
            closest = distance(now);
            lastprogress = t;
        }
        recent.push_back(now);
        if (recent.size() > 4) recent.erase(recent.begin());
        // There, and come to rest: a rotator still closing in would start the scan from elsewhere.
        // A rotator hunting about its target is at rest too: over the last four polls the mean of
        // the later two is where the earlier two were, and none strays beyond the landing.
        bool resting = recent.size() == 4;
        if (resting) {
            for (const auto axis : {&Position::azimuth, &Position::elevation}) {
                const double early = (recent[0].*axis + recent[1].*axis) / 2, late = (recent[2].*axis + recent[3].*axis) / 2;
                const auto [lo, hi] = std::minmax({recent[0].*axis, recent[1].*axis, recent[2].*axis, recent[3].*axis});
                resting = resting && std::abs(late - early) <= 0.5 && hi - lo <= 2 * landing;
            }
        }
        if (distance(now) <= landing && resting) break;
        // A controller that reports its azimuth modulo 360 may stand at the target in its own frame
        // while its report says a turn away: still at rest there 5 s after it was sent (a rotator
        // that is a turn away sets off well before), the frame is taken from the target.
        if (resting && t - lastprogress > std::chrono::seconds(5) &&
            std::abs(std::remainder(now.azimuth - azimuth, 360.0)) <= landing &&
            std::abs(now.elevation - elevation) <= landing && std::abs(now.azimuth - azimuth) > 180) {
            rotatorrebase(rot, std::round((azimuth - now.azimuth) / 360));
            now.azimuth = rot.azimuth;
            break;
        }
        const double seconds = std::chrono::duration<double>(t - began).count();
        if (t - lastprogress > std::chrono::seconds(10)) {
            show(progress, "");
            throw std::runtime_error("the rotator stopped at " + where(now) + " on its way to " + target +
                                     " and has come no closer for 10 s");
        }
        const double speed = std::max(trackspeed(track, Axis::azimuth), trackspeed(track, Axis::elevation));
        if (speed > 0 && seconds > 15 + 3 * initial / speed) {
            show(progress, "");
            throw std::runtime_error("the rotator has not come to rest within " + onedecimal(landing) + " degrees of " +
                                     target + " in " + onedecimal(seconds) + " s (it is at " + where(now) +
                                     " and turned at about " + onedecimal(speed) + " degrees per second)");
        }
    }
    show(progress, "");
    const Axis slower = std::abs(track.back().azimuth - track.front().azimuth) >=
                                std::abs(track.back().elevation - track.front().elevation)
                            ? Axis::azimuth
                            : Axis::elevation;
    return {now, trackspeed(track, Axis::azimuth), trackspeed(track, Axis::elevation),
            startdelay(track, slower, track.front().t)};
}

Sweep clockwise(const TurnPlan& plan, double elevation) {
    Sweep sweep;
    sweep.approach = {plan.approach, elevation};
    for (const double az : plan.waypoints) sweep.legs.push_back({az, elevation});
    sweep.begin = plan.begin;
    sweep.origin = plan.begin - plan.plotoffset;
    return sweep;
}

std::vector<TrackPoint> turnthrough(Rotator& rot, const Sweep& sweep, Clock::time_point until, const Waiter& wait,
                                    const Progress& progress) {
    // How far the turn has gone, in its own direction.
    auto travelled = [&](const Position& p) { return sweep.direction * (axisvalue(sweep, p) - sweep.begin); };
    std::size_t next = 0;
    std::vector<TrackPoint> track;
    auto lost = [&](const NetError& e) {
        show(progress, "");
        return RotatorLost(e.what(), track.empty() ? std::nullopt : std::optional<double>(track.back().azimuth));
    };
    // Each leg turns the sweep's axis; the other axis is sent where it came to rest, so that a
    // controller that landed a little short of it is not driven there during the sweep.
    Position rest;
    auto send = [&](const Position& leg) {
        rotatorset(rot, sweep.axis == Axis::azimuth ? leg.azimuth : rest.azimuth,
                   sweep.axis == Axis::azimuth ? rest.elevation : leg.elevation);
    };
    // The antenna rests where it is until the first leg goes out: that is the track's first point,
    // so that no reading before the first poll is put where the antenna had not yet been.
    auto asked = Clock::now();
    try {
        rest = rotatorposition(rot);
        track.push_back({clockseconds(Clock::now()), rest.azimuth, rest.elevation});
        send(sweep.legs[next]);
        // Each poll's question goes out at once and its answer is taken at the next poll, so that
        // the program wakes once a poll.
        asked = Clock::now();
        rotatoraskposition(rot);
    } catch (const NetError& e) {
        throw lost(e);
    }
    for (auto poll = asked;;) {
        poll += pollinterval;
        const bool last = poll >= until;
        wait(last ? until : poll);
        Position p;
        try {
            p = rotatorreadposition(rot);
        } catch (const NetError& e) {
            throw lost(e);
        }
        track.push_back({clockseconds(asked), p.azimuth, p.elevation});
        try {
            // The next leg goes out well before this one ends, so that the turn goes on without a stop.
            if (next + 1 < sweep.legs.size() && travelled(p) >= travelled(sweep.legs[next]) - 45) {
                ++next;
                send(sweep.legs[next]);
            }
            asked = Clock::now();
            rotatoraskposition(rot);
            if (last) {
                const Position end = rotatorreadposition(rot);
                track.push_back({clockseconds(asked), end.azimuth, end.elevation});
                break;
            }
        } catch (const NetError& e) {
            throw lost(e);
        }
        const std::string left = std::to_string(static_cast<long>(
            std::ceil(std::chrono::duration<double>(until - Clock::now()).count())));
        show(progress, sweep.label.empty()
                         ? "Scanning: " + left + " s left, azimuth " + onedecimal(p.azimuth) + " degrees"
                         : sweep.label + ", " + left + " s left");
    }
    show(progress, "");
    return track;
}

}  // namespace antscan
