#include "run/noisestep.h"

#include <cmath>
#include <stdexcept>

#include "analyser/noisefloor.h"
#include "console/console.h"
#include "numbers/decimals.h"
#include "units/levels.h"

namespace antscan {

std::string measurenoisefloor(Link& TSA, const ScanSettings& settings, double strongest) {
    prompt("Switch the source off and press <ENTER> to measure the noise floor ");
    const double floor = noisefloordbm(sweepnoise(TSA, settings.Npoints));
    if (!std::isfinite(floor)) {
        throw std::runtime_error("the analyser read no level at all with the source switched off, so the noise floor "
                                 "could not be measured");
    }
    const std::string floortext = onedecimal(floor);
    const double range = millivoltstolevel(strongest) - std::stod(floortext);
    showmsg({"Noise floor", floortext, "dBm: the strongest reading is", onedecimal(range), "dB above it"});
    if (range < 30) {
        showmsg({"Warning: the range shows only", onedecimal(range),
                 "dB below the strongest reading: a front-to-back ratio, side lobes or nulls deeper than that "
                 "cannot be told from the noise"});
    }
    return floortext;
}

}  // namespace antscan
