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

double turnto(Rotator& rot, double azimuth) {
    std::vector<TrackPoint> track;
    double az = rotatorazimuth(rot);
    track.push_back({clockseconds(Clock::now()), az});
    if (std::abs(az - azimuth) <= 1) return 0;
    rotatorset(rot, azimuth);
    auto lastmove = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(pollinterval);
        showprogress("Turning to " + onedecimal(azimuth) + " degrees: now at " + onedecimal(az));
        const double now = rotatorazimuth(rot);
        track.push_back({clockseconds(Clock::now()), now});
        const bool moving = std::abs(now - az) > 0.05;
        if (moving) lastmove = Clock::now();
        az = now;
        // There, and come to rest: a rotator still closing in would start the scan from elsewhere.
        if (std::abs(az - azimuth) <= 1 && !moving) break;
        if (Clock::now() - lastmove > std::chrono::seconds(10)) {
            clearprogress();
            throw std::runtime_error("the rotator stopped at " + onedecimal(az) + " degrees on its way to " +
                                     onedecimal(azimuth) + " and has not moved for 10 s");
        }
    }
    clearprogress();
    return trackspeed(track);
}

std::vector<TrackPoint> turnthrough(Rotator& rot, double start, double angle, Clock::time_point until) {
    // Waypoints every 90 degrees: each is less than half a turn ahead, so it is reached clockwise.
    std::vector<double> waypoints;
    for (double a = 90; a < angle; a += 90) waypoints.push_back(start + a);
    waypoints.push_back(start + angle);
    std::size_t next = 0;
    rotatorset(rot, waypoints[next]);
    std::vector<TrackPoint> track;
    double rel = 0;  // scan angle reached, unwrapped
    auto lost = [&](const NetError& e) {
        clearprogress();
        return std::runtime_error(std::string(e.what()) + " during the scan, with the antenna at " +
                                  (track.empty() ? "its start" : onedecimal(track.back().azimuth) + " degrees") +
                                  " when it was last seen; no plot file was written");
    };
    // Each poll's question goes out at once and its answer is taken at the next poll, so that the
    // program wakes once a poll.
    auto asked = Clock::now();
    try {
        rotatoraskazimuth(rot);
    } catch (const NetError& e) {
        throw lost(e);
    }
    for (auto poll = asked;;) {
        poll += pollinterval;
        const bool last = poll >= until;
        std::this_thread::sleep_until(last ? until : poll);
        double az = 0;
        try {
            az = rotatorreadazimuth(rot);
        } catch (const NetError& e) {
            throw lost(e);
        }
        track.push_back({clockseconds(asked), az});
        rel = unwrap(az - start, rel);
        try {
            // The next leg goes out well before this one ends, so that the turn goes on without a stop.
            if (next + 1 < waypoints.size() && rel >= waypoints[next] - start - 45) rotatorset(rot, waypoints[++next]);
            asked = Clock::now();
            rotatoraskazimuth(rot);
            if (last) {
                track.push_back({clockseconds(asked), rotatorreadazimuth(rot)});
                break;
            }
        } catch (const NetError& e) {
            throw lost(e);
        }
        const double left = std::chrono::duration<double>(until - Clock::now()).count();
        showprogress("Scanning: " + std::to_string(static_cast<long>(std::ceil(left))) + " s left, azimuth " +
                     onedecimal(az) + " degrees");
    }
    clearprogress();
    return track;
}

}  // namespace antscan
