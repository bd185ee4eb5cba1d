#include "rotator/turn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/console.h"

namespace antscan {
namespace {

using Clock = std::chrono::steady_clock;

// The value nearest to `previous` that is `angle` plus a whole number of turns.
double unwrap(double angle, double previous) { return angle - 360 * std::round((angle - previous) / 360); }

}  // namespace

std::string onedecimal(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

std::string degreestext(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

double clockseconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

double trackspeed(const std::vector<TrackPoint>& track) {
    // The median over the polls that saw the antenna move: the first (starting up) and the last
    // (arriving part way through) count for no more than any other.
    std::vector<double> speeds;
    double moved = 0;
    for (std::size_t k = 1; k < track.size(); ++k) {
        const double step = std::abs(unwrap(track[k].azimuth, track[k - 1].azimuth) - track[k - 1].azimuth);
        const double seconds = track[k].t - track[k - 1].t;
        if (step > 0.05 && seconds > 0) {
            speeds.push_back(step / seconds);
            moved += step;
        }
    }
    if (speeds.empty() || moved <= 1) return 0;
    std::sort(speeds.begin(), speeds.end());
    return speeds[speeds.size() / 2];
}

double azimuthapart(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

Arrival turnto(Rotator& rot, double azimuth, double elevation) {
    std::vector<TrackPoint> track;
    Position now = rotatorposition(rot);
    const auto began = Clock::now();
    track.push_back({clockseconds(began), now.azimuth, now.elevation});
    auto there = [&](const Position& p) {
        return azimuthapart(p.azimuth, azimuth) <= landing && std::abs(p.elevation - elevation) <= landing;
    };
    if (there(now)) return {now, 0};
    rotatorset(rot, azimuth, elevation);
    const bool tilting = std::abs(now.elevation - elevation) > landing;
    auto where = [&](const Position& p) {
        return tilting ? "azimuth " + onedecimal(p.azimuth) + ", elevation " + onedecimal(p.elevation)
                       : onedecimal(p.azimuth) + " degrees";
    };
    const std::string target =
        tilting ? "azimuth " + onedecimal(azimuth) + ", elevation " + onedecimal(elevation) : onedecimal(azimuth);
    // How far the antenna has still to go, the farther of the two axes: in the rotator's own frame,
    // and with the azimuth taken round the circle.
    auto distance = [&](const Position& p) {
        return std::max(std::abs(p.azimuth - azimuth), std::abs(p.elevation - elevation));
    };
    auto around = [&](const Position& p) {
        return std::max(azimuthapart(p.azimuth, azimuth), std::abs(p.elevation - elevation));
    };
    const double initial = distance(now);
    double closest = initial, closestround = around(now);
    auto lastprogress = began;
    std::vector<Position> recent;  // the last polls, to see the antenna at rest
    for (;;) {
        std::this_thread::sleep_for(pollinterval);
        showprogress("Turning to " + target + (tilting ? "" : " degrees") + ": now at " + where(now));
        now = rotatorposition(rot);
        const auto t = Clock::now();
        track.push_back({clockseconds(t), now.azimuth, now.elevation});
        if (distance(now) < closest - 0.5 || around(now) < closestround - 0.5) {
            closest = std::min(closest, distance(now));
            closestround = std::min(closestround, around(now));
            lastprogress = t;
        }
        recent.push_back(now);
        if (recent.size() > 3) recent.erase(recent.begin());
        // There, and come to rest: a rotator still closing in would start the scan from elsewhere.
        // A rotator hunting a little about its target is at rest too.
        bool resting = recent.size() == 3;
        for (const Position& p : recent) {
            resting = resting && azimuthapart(p.azimuth, recent.front().azimuth) <= 1.0 &&
                      std::abs(p.elevation - recent.front().elevation) <= 1.0;
        }
        if (there(now) && resting) break;
        const double seconds = std::chrono::duration<double>(t - began).count();
        if (t - lastprogress > std::chrono::seconds(10)) {
            clearprogress();
            throw std::runtime_error("the rotator stopped at " + where(now) + " on its way to " + target +
                                     " and has come no closer for 10 s");
        }
        const double speed = trackspeed(track);
        if (speed > 0 && seconds > 15 + 3 * initial / speed) {
            clearprogress();
            throw std::runtime_error("the rotator has not come to rest within " + onedecimal(landing) + " degrees of " +
                                     target + " in " + onedecimal(seconds) + " s (it is at " + where(now) +
                                     " and turned at about " + onedecimal(speed) + " degrees per second)");
        }
    }
    clearprogress();
    return {now, trackspeed(track)};
}

Sweep clockwise(const TurnPlan& plan, double elevation) {
    Sweep sweep;
    for (const double az : plan.waypoints) sweep.legs.push_back({az, elevation});
    sweep.begin = plan.begin;
    return sweep;
}

std::vector<TrackPoint> turnthrough(Rotator& rot, const Sweep& sweep, Clock::time_point until) {
    const bool azimuth = sweep.axis == Axis::azimuth;
    // How far the turn has gone, in its own direction; an azimuth unwrapped from the last one.
    double rel = 0;
    auto travelled = [&](const Position& p) {
        const double along = sweep.direction * ((azimuth ? p.azimuth : p.elevation) - sweep.begin);
        return azimuth ? unwrap(along, rel) : along;
    };
    auto legdistance = [&](const Position& p) {
        return sweep.direction * ((azimuth ? p.azimuth : p.elevation) - sweep.begin);
    };
    std::size_t next = 0;
    std::vector<TrackPoint> track;
    auto lost = [&](const NetError& e) {
        clearprogress();
        return std::runtime_error(std::string(e.what()) + " during the scan, with the antenna at " +
                                  (track.empty() ? "its start" : onedecimal(track.back().azimuth) + " degrees") +
                                  " when it was last seen; no plot file was written");
    };
    // The antenna rests where it is until the first leg goes out: that is the track's first point,
    // so that no reading before the first poll is put where the antenna had not yet been.
    auto asked = Clock::now();
    try {
        const Position rest = rotatorposition(rot);
        track.push_back({clockseconds(Clock::now()), rest.azimuth, rest.elevation});
        rel = travelled(rest);
        rotatorset(rot, sweep.legs[next].azimuth, sweep.legs[next].elevation);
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
        std::this_thread::sleep_until(last ? until : poll);
        Position p;
        try {
            p = rotatorreadposition(rot);
        } catch (const NetError& e) {
            throw lost(e);
        }
        track.push_back({clockseconds(asked), p.azimuth, p.elevation});
        rel = travelled(p);
        try {
            // The next leg goes out well before this one ends, so that the turn goes on without a stop.
            if (next + 1 < sweep.legs.size() && rel >= legdistance(sweep.legs[next]) - 45) {
                ++next;
                rotatorset(rot, sweep.legs[next].azimuth, sweep.legs[next].elevation);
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
        showprogress(sweep.label.empty()
                         ? "Scanning: " + left + " s left, azimuth " + onedecimal(p.azimuth) + " degrees"
                         : sweep.label + ", " + left + " s left");
    }
    clearprogress();
    return track;
}

}  // namespace antscan
