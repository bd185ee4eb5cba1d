/*
 * Builds the message shown for each kind of capture or scaling failure and stores it in the
 * std::runtime_error base, while the fields keep the same facts for callers to inspect.
 */
#include "analyser/tracefailure.h"

namespace antscan {
namespace {

std::string capturetext(CaptureFailure::Kind kind, const std::string& port, std::size_t got, std::size_t wanted) {
    switch (kind) {
        case CaptureFailure::Kind::silent:
            return "the analyser on port " + port + " fell silent after sending " + std::to_string(got) + " of " +
                   std::to_string(wanted) + " readings";
        // got readings arrived before the infinite one, so it is reading got + 1, counted from 1:
        // after 3 good readings, reading 4 is reported.
        case CaptureFailure::Kind::infinite:
            return "reading " + std::to_string(got + 1) + " of the sweep from the analyser on port " + port +
                   " is infinitely strong (the analyser sent its infinity mark), so the readings cannot be scaled";
        // empty, like any value not named in the switch, breaks out to the message that follows
        // the switch.
        case CaptureFailure::Kind::empty:
            break;
    }
    return "the analyser on port " + port + " ended its reply without sending any readings";
}

std::string scaletext(ScaleFailure::Kind kind, std::int64_t Nlevel, bool infinite) {
    switch (kind) {
        case ScaleFailure::Kind::tooweak:
            return "every reading is too weak to scale (the strongest converts to 0 mV)";
        // infinite picks the wording, an infinite voltage when the reference overflows and a zero
        // one otherwise.
        case ScaleFailure::Kind::reference:
            return "the NORM reference level of " + std::to_string(Nlevel) +
                   " dB cannot serve as full scale (it converts to " + (infinite ? "an infinite" : "a zero") +
                   " voltage)";
        case ScaleFailure::Kind::toostrong:
            break;
    }
    return "a reading is too strong for the NORM reference of " + std::to_string(Nlevel) +
           " dB (it scales beyond the largest number)";
}

}  // namespace

CaptureFailure::CaptureFailure(Kind k, const std::string& portname, std::size_t gotten, std::size_t asked)
    : std::runtime_error(capturetext(k, portname, gotten, asked)), kind(k), port(portname), got(gotten), wanted(asked) {}

// infinitevoltage defaults to false, and only the reference kind's message reads it.
ScaleFailure::ScaleFailure(Kind k, std::int64_t level, bool infinitevoltage)
    : std::runtime_error(scaletext(k, level, infinitevoltage)), kind(k), Nlevel(level), infinite(infinitevoltage) {}

}  // namespace antscan
