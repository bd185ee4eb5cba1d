/*
 * Measures the noise floor after the last scan. sweepnoise runs one timed sweep with the source
 * off and reads it back. measurenoisefloor turns those readings into a floor in dBm and compares
 * it with the run's strongest reading.
 */
#include "run/noisestep.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "analyser/noisefloor.h"
#include "numbers/decimals.h"
#include "units/levels.h"
#include "rotator/turn.h"
#include "run/devicenotes.h"

namespace antscan {

std::vector<double> sweepnoise(Analyser& TSA, Operator& op, std::int64_t Npoints) {
    TSA.setsweeptime(std::to_string(noisefloorseconds), true);
    // send returns the moment the command went out, so the wait is measured from the sweep's
    // actual start.
    const auto t0 = TSA.send("resume");
    TSA.watchuntil(t0 + std::chrono::seconds(noisefloorseconds));
    TSA.send("pause");
    TSA.send("data 2");
    TSA.flush();
    std::vector<double> noise = TSA.capture(Npoints);
    // Reports how many readings came back against Npoints, for example "Read all 5 values".
    showreadcount(op, noise.size(), TSA.prompts(), Npoints);
    return noise;
}

std::string measurenoisefloor(Analyser& TSA, Operator& op, const ScanSettings& settings, double strongest) {
    op.ask("Switch the source off and press <ENTER> to measure the noise floor ");
    const double floor = noisefloordbm(sweepnoise(TSA, op, settings.Npoints));
    // A non-finite floor means the sweep gave no usable level.
    if (!std::isfinite(floor)) {
        throw std::runtime_error("the analyser read no level at all with the source switched off, so the noise floor "
                                 "could not be measured");
    }
    const std::string floortext = onedecimal(floor);
    // Uses the floor rounded to a tenth, so the reported margin agrees with the printed floor.
    // With 20 mV and a floor of -60.0 dBm the margin is 39.0 dB.
    const double range = millivoltstolevel(strongest) - std::stod(floortext);
    say(op, {"Noise floor", floortext, "dBm: the strongest reading is", onedecimal(range), "dB above it"});
    // Below 30 dB the pattern's weakest features would be lost in the noise.
    if (range < 30) {
        say(op, {"Warning: the range shows only", onedecimal(range),
                 "dB below the strongest reading: a front-to-back ratio, side lobes or nulls deeper than that "
                 "cannot be told from the noise"});
    }
    return floortext;
}

}  // namespace antscan
