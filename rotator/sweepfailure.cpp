/*
 * Builds the text of each sweep failure from its facts, and also stores those facts in fields, so
 * a caller can both show what() and act on the numbers. The messages are composed with onedecimal
 * and degreestext. StoppedShort and CoverageShort share one coverage sentence.
 */
#include "rotator/sweepfailure.h"

#include "rotator/turn.h"
#include "numbers/decimals.h"
#include "rotator/turnplan.h"

namespace antscan {
namespace {

// Any axis that is not azimuth is named elevation.
std::string axisname(Axis axis) { return axis == Axis::azimuth ? "azimuth" : "elevation"; }

std::string coveragetext(const Coverage& c) {
    return "the antenna covered only " + onedecimal(c.from) + " to " + onedecimal(c.to) + " of the " +
           degreestext(c.extent) + " degrees";
}

}  // namespace

// With no azimuth seen yet, the text says the antenna was at its start.
RotatorLost::RotatorLost(const std::string& what, std::optional<double> lastazimuth)
    : std::runtime_error(what + " during the scan, with the antenna at " +
                         (lastazimuth ? onedecimal(*lastazimuth) + " degrees" : std::string("its start")) +
                         " when it was last seen"),
      why(what),
      azimuth(lastazimuth) {}

// The limit given in the text is `landing`, the same tolerance turnto uses to judge arrival.
AxisMoved::AxisMoved(Axis movedaxis, Axis turningaxis, double fromangle, double toangle)
    : std::runtime_error("the " + axisname(movedaxis) + " moved from " + onedecimal(fromangle) + " to " +
                         onedecimal(toangle) + " degrees while the " + axisname(turningaxis) +
                         " turned (it must stay within " + onedecimal(landing) + " degrees)"),
      moved(movedaxis),
      turning(turningaxis),
      from(fromangle),
      to(toangle) {}

StoppedShort::StoppedShort(Axis turningaxis, double restangle, double targetangle, const Coverage& coverage)
    : std::runtime_error("the rotator came to rest at " + axisname(turningaxis) + " " + onedecimal(restangle) +
                         ", short of the " + degreestext(targetangle) + " it was sent to, so " + coveragetext(coverage)),
      axis(turningaxis),
      at(restangle),
      target(targetangle),
      covered(coverage) {}

// The speed and the seconds that would have been enough are stored but left out of the text.
CoverageShort::CoverageShort(Axis turningaxis, std::int64_t sweepseconds, const Coverage& coverage,
                             double degreespersecond, std::int64_t enoughseconds)
    : std::runtime_error("in the " + std::to_string(sweepseconds) + " s of the scan " + coveragetext(coverage)),
      axis(turningaxis),
      seconds(sweepseconds),
      covered(coverage),
      speed(degreespersecond),
      enough(enoughseconds) {}

}  // namespace antscan
