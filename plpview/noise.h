// The range's noise floor: the level below which the range measures nothing, as a session records
// it ("# noise: -97.4", in dBm) or as the command line gives it (--noise DBM, with --norm N for .PLP
// files, which do not record their scale).
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "numbers/readreal.h"
#include "plpview/pattern.h"
#include "plpview/sessionread.h"
#include "plpview/svg.h"
#include "units/scale.h"

namespace plpview {

struct Noise {
    double dbm = 0;    // the floor as measured
    double value = 0;  // the same on the plot's scale, where 1000 is full scale
};

// Throws when the floor does not lie below the strongest of the values (`strongest`, on the floor's
// scale) of `what`: nothing there was measured above it (a floor typed wrong, or a scan made with
// the source off).
inline void checkbelow(const Noise& noise, double strongest, const std::string& what) {
    if (strongest > noise.value) return;
    throw std::runtime_error("the noise floor " + number(noise.dbm) + " dBm is not below the strongest reading of " + what +
                             (strongest > 0 ? " (" + number(noise.dbm + 20 * std::log10(strongest / noise.value)) + " dBm)" : "") +
                             ": nothing was measured above it");
}

// The floor of readings written with a fixed NORM: full scale 1000 is `norm` dBm.
inline Noise noiseatnorm(double dbm, double norm) { return {dbm, 1000 * std::pow(10.0, (dbm - norm) / 20)}; }

// A session's floor: `given` (--noise) before the header's "noise". Its place on the session's
// scale comes from the strongest row that gives both its dBm and its value, else from a fixed
// "norm" in the header. Nothing without a floor; throws naming the file when the header's value is
// no number, or when neither the rows nor the header give the scale.
inline std::optional<Noise> sessionnoise(const Session& session, std::optional<double> given) {
    std::optional<double> dbm = given;
    if (!dbm) {
        const auto it = session.header.find("noise");
        if (it == session.header.end()) return std::nullopt;
        dbm = antscan::readreal(it->second);
        if (!dbm || !std::isfinite(*dbm)) {
            throw std::runtime_error(session.file + ": the header's noise floor \"" + it->second + "\" is not a level in dBm");
        }
    }
    // Full scale's level in dBm: value = 1000 * 10^((dbm - full) / 20) on every row.
    std::optional<double> full;
    double strongest = 0;
    for (const SessionCut& c : session.cuts) {
        for (std::size_t i = 0; i < c.value.size() && i < c.dbm.size(); ++i) {
            if (c.value[i] > strongest && std::isfinite(c.dbm[i])) {
                strongest = c.value[i];
                full = c.dbm[i] - 20 * std::log10(c.value[i] / 1000);
            }
        }
    }
    if (!full) {
        const auto norm = session.header.find("norm");
        if (norm != session.header.end()) full = antscan::normscale(norm->second).level;
    }
    if (!full) {
        throw std::runtime_error(session.file + " gives no level in dBm for its values (no row's dbm, no fixed norm), "
                                 "so the noise floor cannot be placed on its scale");
    }
    const Noise noise = noiseatnorm(*dbm, *full);
    double top = 0;
    for (const SessionCut& c : session.cuts) {
        for (const double v : c.value) top = std::max(top, v);
    }
    checkbelow(noise, top, session.file);
    return noise;
}

// The figures of these readings limited by the floor: its level against their strongest reading.
inline void setfloor(Figures& figures, const std::vector<double>& readings, const Noise& noise) {
    const double strongest = readings.empty() ? 0 : *std::max_element(readings.begin(), readings.end());
    if (strongest > 0) figures.floor = 20 * std::log10(noise.value / strongest);
}

// "noise floor -97.4 dBm", the pictures' label.
inline std::string noisetext(const Noise& noise) { return "noise floor " + number(noise.dbm) + " dBm"; }

// "Noise floor -97.4 dBm, 38.2 dB below the strongest reading", for the console (`what` names the
// reading, `strongest` its value).
inline std::string floorline(const Noise& noise, double strongest, const std::string& what = "the strongest reading") {
    return "Noise floor " + number(noise.dbm) + " dBm, " + number(20 * std::log10(strongest / noise.value)) + " dB below " + what;
}

}  // namespace plpview
