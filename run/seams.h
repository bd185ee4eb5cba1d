// The devices, the operator and time as the run uses them: each a small interface, with a real side
// (run/realseams.h) and a fake for tests (run/fakeseams.h), so that a plan's order, its scale, its
// resumption and its failures can be tried without a device or a wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "rotator/cutgeometry.h"
#include "rotator/track.h"
#include "rotator/turn.h"

namespace antscan {

using TimePoint = std::chrono::steady_clock::time_point;

// Time: what the clock says and a wait until a moment.
struct Time {
    virtual ~Time() = default;
    virtual TimePoint now() = 0;
    virtual void sleepuntil(TimePoint until) = 0;
};

// The analyser: command lines out, its readings in.
struct Analyser {
    virtual ~Analyser() = default;
    // Sends one command line; returns when the analyser took it (its echo, where it echoes).
    virtual TimePoint send(std::string_view command) = 0;
    // Waits until `until` watching the port: throws at once when the analyser has gone.
    virtual void watchuntil(TimePoint until) = 0;
    // Waits for every written byte to leave.
    virtual void flush() = 0;
    // The readings of the sweep just asked for with "data 2", in millivolts (analyser/trace.h).
    virtual std::vector<double> capture(std::int64_t Npoints) = 0;
    // The analyser has been seen to end its replies with its prompt.
    virtual bool prompts() const = 0;

    // What the analyser's sweep time is set to, as last sent: known here, so that no step changes
    // it behind another's back.
    std::string sweeptime;
    // Sets the sweep time; with `always`, even where it is already that.
    void setsweeptime(const std::string& seconds, bool always = false) {
        if (!always && seconds == sweeptime) return;
        send("sweeptime " + seconds);
        sweeptime = seconds;
    }
};

// The rotator under the program's control.
struct Turner {
    virtual ~Turner() = default;
    virtual Position position() = 0;
    // Sends the antenna towards the position without waiting.
    virtual void set(const Position& p) = 0;
    virtual void stop() = 0;
    // As rotator/turn.h's turnto and turnthrough.
    virtual Arrival turnto(const Position& target, bool sent) = 0;
    virtual std::vector<TrackPoint> turnthrough(const Sweep& sweep, TimePoint until, const Waiter& wait) = 0;
};

// The operator's console.
struct Operator {
    virtual ~Operator() = default;
    // One line of text (without its line end).
    virtual void show(const std::string& line) = 0;
    // Asks, returning the answer; throws when the input has ended.
    virtual std::string ask(std::string_view question) = 0;
    // The line the interrupt key leaves, saying what was kept (empty: none).
    virtual void note(const std::string& line) = 0;
};

// One line of pieces joined by single blanks.
void say(Operator& op, std::initializer_list<std::string_view> pieces);

}  // namespace antscan
