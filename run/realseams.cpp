/*
 * Binds the run's seam interfaces to the real devices. Each member forwards to a free function on
 * the held Link or Rotator, to the console, or to the steady clock. The seams hold references, so
 * the link and rotator must outlive them.
 */
#include "run/realseams.h"

#include <thread>

#include "analyser/trace.h"
#include "console/console.h"
#include "run/devicenotes.h"

namespace antscan {

TimePoint SteadyTime::now() { return std::chrono::steady_clock::now(); }

void SteadyTime::sleepuntil(TimePoint until) { std::this_thread::sleep_until(until); }

// Returns the time the command went out, which callers add a sweep's length to.
TimePoint LinkAnalyser::send(std::string_view command) { return sendcmd(link, command); }

// Qualified with antscan:: because the unqualified name would find this member instead of the free
// function.
void LinkAnalyser::watchuntil(TimePoint until) { antscan::watchuntil(link, until); }

void LinkAnalyser::flush() { antscan::flush(link); }

std::vector<double> LinkAnalyser::capture(std::int64_t Npoints) { return capturetrace(link, Npoints); }

bool LinkAnalyser::prompts() const { return link.prompts; }

Position RotctldTurner::position() { return rotatorposition(rot); }

void RotctldTurner::set(const Position& p) { rotatorset(rot, p.azimuth, p.elevation); }

void RotctldTurner::stop() { rotatorstop(rot); }

// Progress is drawn on the console's progress line. sent is passed through unchanged.
Arrival RotctldTurner::turnto(const Position& target, bool sent) {
    return antscan::turnto(rot, target, sent, consoleprogress());
}

std::vector<TrackPoint> RotctldTurner::turnthrough(const Sweep& sweep, TimePoint until, const Waiter& wait) {
    return antscan::turnthrough(rot, sweep, until, wait, consoleprogress());
}

void ConsoleOperator::show(const std::string& line) { showmsg({line}); }

std::string ConsoleOperator::ask(std::string_view question) { return prompt(question); }

void ConsoleOperator::note(const std::string& line) { interruptnote(line); }

}  // namespace antscan
