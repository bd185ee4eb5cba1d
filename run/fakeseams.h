// Fakes for the run's seams: a clock that moves only when waited on, an analyser that returns
// readings from a list, a rotator that goes wherever it is sent at once, and an operator who answers
// from a list. Each keeps a log of what it was asked, in order.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyser/tracefailure.h"
#include "run/seams.h"

namespace antscan::testing {

struct FakeTime : Time {
    TimePoint t = TimePoint(std::chrono::hours(1000));
    TimePoint now() override { return t; }
    void sleepuntil(TimePoint until) override { t = std::max(t, until); }
};

struct FakeAnalyser : Analyser {
    FakeTime& time;
    std::vector<std::vector<double>> sweeps;  // what each capture returns, in order
    std::optional<std::size_t> silentat;      // the capture (from 0) at which the analyser falls silent
    bool prompting = true;
    std::vector<std::string> sent;
    std::size_t captures = 0;

    explicit FakeAnalyser(FakeTime& t) : time(t) {}
    TimePoint send(std::string_view command) override {
        sent.emplace_back(command);
        return time.now();
    }
    void watchuntil(TimePoint until) override { time.sleepuntil(until); }
    void flush() override {}
    std::vector<double> capture(std::int64_t Npoints) override {
        const std::size_t k = captures++;
        if (silentat && *silentat == k) {
            throw CaptureFailure(CaptureFailure::Kind::silent, "fake", 0, static_cast<std::size_t>(Npoints));
        }
        return sweeps.at(k);
    }
    bool prompts() const override { return prompting; }
};

// Goes to each target at once, and through each sweep at an even pace over its time.
struct FakeTurner : Turner {
    FakeTime& time;
    Position at;
    std::vector<std::string> log;

    explicit FakeTurner(FakeTime& t) : time(t) {}
    static std::string where(const Position& p) {
        return std::to_string(static_cast<long>(p.azimuth)) + "," + std::to_string(static_cast<long>(p.elevation));
    }
    Position position() override { return at; }
    void set(const Position& p) override { log.push_back("set " + where(p)); }
    void stop() override { log.push_back("stop"); }
    Arrival turnto(const Position& target, bool sent) override {
        log.push_back(std::string(sent ? "on to " : "turn to ") + where(target));
        at = target;
        return {target, 90, 90, 0};
    }
    std::vector<TrackPoint> turnthrough(const Sweep& sweep, TimePoint until, const Waiter& wait) override {
        log.push_back("sweep to " + where(sweep.legs.back()));
        const double from = clockseconds(time.now()), to = clockseconds(until);
        std::vector<TrackPoint> track{{from, at.azimuth, at.elevation}};
        for (std::size_t k = 0; k < sweep.legs.size(); ++k) {
            const double t = from + (to - from) * static_cast<double>(k + 1) / static_cast<double>(sweep.legs.size());
            const Position leg = sweep.legs[k];
            track.push_back({t, sweep.axis == Axis::azimuth ? leg.azimuth : at.azimuth,
                             sweep.axis == Axis::azimuth ? at.elevation : leg.elevation});
        }
        wait(until);
        at = {track.back().azimuth, track.back().elevation};
        return track;
    }
};

struct FakeOperator : Operator {
    std::deque<std::string> answers;
    std::string transcript;   // every line shown and question asked, as the console would show them
    std::vector<std::string> questions;
    std::string lastnote;

    void show(const std::string& line) override { transcript += line + "\n"; }
    std::string ask(std::string_view question) override {
        transcript += question;
        questions.emplace_back(question);
        if (answers.empty()) throw std::runtime_error("the console input ended at the prompt \"" + std::string(question) + "\"");
        std::string a = answers.front();
        answers.pop_front();
        transcript += a + "\n";
        return a;
    }
    void note(const std::string& line) override { lastnote = line; }
};

}  // namespace antscan::testing
