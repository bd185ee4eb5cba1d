/*
 * Turns the devices' reports into console lines: analyser settings changed for the scan, how many
 * readings came, whether POINTS matches them, and a progress callback for the rotator's turns.
 */
#include "run/devicenotes.h"

#include "console/console.h"

namespace antscan {

void showreadoutchange(Operator& op, const ReadoutChange& change) {
    // Only two kinds are told apart here: any kind other than a unit change is taken as trace
    // maths.
    if (change.kind == ReadoutChange::Kind::unit) {
        say(op, {"The analyser showed its levels in", unitname(change.was) + ":", "set to dBm for the scan"});
    } else {
        say(op, {"Trace 1 held", change.was, "over earlier sweeps: trace maths turned off for the scan"});
    }
}

void showreadcount(Operator& op, std::size_t count, bool prompts, std::int64_t Npoints) {
    // With a prompt ending its reply, the count received is every reading, so it is shown;
    // otherwise POINTS is.
    say(op, {"Read all", std::to_string(prompts ? static_cast<std::int64_t>(count) : Npoints), "values"});
}

void showpointsadvice(Operator& op, std::int64_t count, std::int64_t Npoints, const std::string& settingsfile) {
    // Silent when the analyser sent exactly POINTS readings.
    if (count == Npoints) return;
    const std::string n = std::to_string(count);
    say(op, {"The analyser sent", n, "readings, but POINTS is", std::to_string(Npoints), "in", settingsfile + ":",
             "the plot file holds all", n + ";", "set POINTS =", n, "to match the analyser"});
}

Progress consoleprogress() {
    return [](std::string_view text) {
        // An empty text clears the progress line; any other text replaces it.
        if (text.empty()) {
            clearprogress();
        } else {
            showprogress(text);
        }
    };
}

}  // namespace antscan
