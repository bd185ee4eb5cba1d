// The real sides of the run's seams: the analyser on its serial link, the rotator through rotctld,
// the console and the steady clock.
#pragma once

#include "analyser/link.h"
#include "rotator/rotctld.h"
#include "run/seams.h"

namespace antscan {

struct SteadyTime : Time {
    TimePoint now() override;
    void sleepuntil(TimePoint until) override;
};

struct LinkAnalyser : Analyser {
    Link& link;
    explicit LinkAnalyser(Link& l) : link(l) {}
    TimePoint send(std::string_view command) override;
    void watchuntil(TimePoint until) override;
    void flush() override;
    std::vector<double> capture(std::int64_t Npoints) override;
    bool prompts() const override;
};

// The rotator through rotctld, its progress on the console's progress line.
struct RotctldTurner : Turner {
    Rotator& rot;
    explicit RotctldTurner(Rotator& r) : rot(r) {}
    Position position() override;
    void set(const Position& p) override;
    void stop() override;
    Arrival turnto(const Position& target, bool sent) override;
    std::vector<TrackPoint> turnthrough(const Sweep& sweep, TimePoint until, const Waiter& wait) override;
};

struct ConsoleOperator : Operator {
    void show(const std::string& line) override;
    std::string ask(std::string_view question) override;
    void note(const std::string& line) override;
};

}  // namespace antscan
