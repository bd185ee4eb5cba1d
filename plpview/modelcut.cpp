/*
 * Reads an NEC model along a measured cut and measures how far the measurement lies from it.
 * modelcut (a .PLP azimuth cut) and sessionmodelcut (a session's cut) turn each reading's angles
 * into a Direction in the model's frame, with the source's polarisation as a unit vector, and pass
 * them to modelalong. modelalong picks the reading: the total, a table column when the
 * polarisation lies along φ̂ or θ̂ at every direction, or the field projected on it, which needs
 * phases. readalong then reads the gains, scales them to the cut's strongest, and takes the RMS
 * and largest difference from the measurement; modeltext and differencetext word the result.
 */
#include "plpview/modelcut.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "plpview/svg.h"
#include "numbers/decimals.h"

namespace plpview {
namespace {

const double pi = std::acos(-1.0);

using Vector = std::array<double, 3>;

double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Turned counter-clockwise about z by `degrees`: from the antenna's frame into the model's.
Vector turned(const Vector& v, double degrees) {
    const double c = std::cos(degrees * pi / 180), s = std::sin(degrees * pi / 180);
    return {v[0] * c - v[1] * s, v[0] * s + v[1] * c, v[2]};
}

// Unit vector of growing θ, with θ measured from z: at θ 90, φ 0 it is (0, 0, -1), straight down.
Vector thetahat(double theta, double phi) {
    const double t = theta * pi / 180, f = phi * pi / 180;
    return {std::cos(t) * std::cos(f), std::cos(t) * std::sin(f), -std::sin(t)};
}

// Horizontal unit vector of growing φ: at φ 0 it is (0, 1, 0).
Vector phihat(double phi) { return {-std::sin(phi * pi / 180), std::cos(phi * pi / 180), 0.0}; }

// How the model is read along a cut.
enum class Reading { horizontal, vertical, projected, total };

// The source's polarisation in the direction (θ, φ) of the model: along φ̂ or θ̂, or the range's own
// H (the elevation axis, y' turned by `front`, made square to the direction) and V (square to both).
std::optional<Vector> polarisationat(Reading reading, Polarisation p, const Vector& r, double theta, double phi, const Vector& y) {
    if (reading == Reading::horizontal) return phihat(phi);
    if (reading == Reading::vertical) return thetahat(theta, phi);
    // h is y with its part along the direction r removed, then scaled to length 1.
    const double along = dot(y, r);
    Vector h = {y[0] - along * r[0], y[1] - along * r[1], y[2] - along * r[2]};
    const double size = std::sqrt(dot(h, h));
    // When r lies along y, h shrinks to nothing and no polarisation is given; peakof skips such
    // points.
    if (size < 1e-9) return std::nullopt;
    for (double& c : h) c /= size;
    if (p == Polarisation::horizontal) return h;
    // r × h, square to both the direction and H.
    return Vector{r[1] * h[2] - r[2] * h[1], r[2] * h[0] - r[0] * h[2], r[0] * h[1] - r[1] * h[0]};
}

std::string componentname(Reading reading, Polarisation p) {
    switch (reading) {
        case Reading::horizontal: return "HORIZ";
        case Reading::vertical: return "VERTC";
        case Reading::total: return "TOTAL";
        case Reading::projected: break;
    }
    // Any polarisation but horizontal, unknown included, is named as projected on V.
    return p == Polarisation::horizontal ? "E projected on H" : "E projected on V";
}

// The strongest gain in dBi of the model read this way anywhere in its table.
double peakof(const Model& model, Reading reading, Polarisation p, double front) {
    if (reading == Reading::total) return modelpeak(model, Component::total);
    // The columns are these components, unless they hold major and minor axes.
    if (!model.phased || (reading != Reading::projected && !model.majorminor)) {
        return modelpeak(model, reading == Reading::horizontal ? Component::horizontal : Component::vertical);
    }
    // top starts at 0, so a table with nothing received gives -999.99, the same floor that caps 10
    // log10; a top of 100 gives 20 dBi.
    double top = 0;
    const Vector y = turned({0, 1, 0}, front);
    for (const ModelPoint& point : model.points) {
        if (const std::optional<Vector> v = polarisationat(reading, p, point.direction, point.theta, point.phi, y)) {
            top = std::max(top, received(point.field, *v));
        }
    }
    return top > 0 ? std::max(-999.99, 10 * std::log10(top)) : -999.99;
}

// The take-off angle of the model's peak, above the horizon of its x, y plane.
std::string takeoff(const Model& model) {
    // θ is measured from z, so the take-off angle is 90 - θ, rounded to hundredths: θ 80 gives 10
    // degrees.
    return antscan::degreestext(std::round((90 - model.points[model.peak].theta) * 100) / 100);
}

// "0.12 dB RMS, 0.40 dB largest (361 angles within 20 dB of its peak)"; with angles left out at the
// noise floor, "(212 of 290 angles within 20 dB of its peak; the rest within 6 dB of the noise floor)".
std::string rmstext(const ModelCut& cut) {
    // all counts both the compared angles and those left out at the floor, which together are the
    // angles within 20 dB.
    const std::string all = std::to_string(cut.compared + cut.nearfloor);
    if (cut.nearfloor && !cut.compared) {
        return "none (all " + all + " angles within 20 dB of its peak lie within 6 dB of the noise floor)";
    }
    return number(cut.rms, 2) + " dB RMS, " + number(cut.largest, 2) + " dB largest (" + std::to_string(cut.compared) +
           (cut.nearfloor ? " of " + all : std::string()) + " angles within 20 dB of its peak" +
           (cut.nearfloor ? "; the rest within 6 dB of the noise floor)" : ")");
}

std::string where(const Direction& d) {
    return "theta " + number(d.theta, 2) + ", phi " + number(d.phi, 2) + " degrees";
}

}  // namespace

// Horizontal is tested first, so a text holding both words reads as horizontal.
Polarisation polarisationof(const std::string& text) {
    if (text == "H" || text.find("Horizontal") != std::string::npos) return Polarisation::horizontal;
    if (text == "V" || text.find("Vertical") != std::string::npos) return Polarisation::vertical;
    return Polarisation::unknown;
}

Direction modeldirection(double azimuth, double elevation, double front, Polarisation p) {
    const double a = azimuth * pi / 180, e = elevation * pi / 180;
    // At a = 0, e = 0 this is (1, 0, 0): θ 90 and φ equal to front.
    const double x = std::cos(e) * std::cos(a), y = std::sin(a), z = -std::sin(e) * std::cos(a);
    Direction d;
    // The clamp keeps rounding past ±1 out of acos.
    d.theta = std::acos(std::clamp(z, -1.0, 1.0)) * 180 / pi;
    // Straight up or down the model's φ does not matter; elsewhere it is the bearing in x, y.
    d.phi = (std::abs(x) < 1e-12 && std::abs(y) < 1e-12 ? 0 : std::atan2(y, x) * 180 / pi) + front;
    // Both polarisations are built in the antenna's frame and turned by front into the model's; an
    // unknown polarisation keeps the zero vector.
    if (p == Polarisation::horizontal) d.polarisation = turned({-std::cos(e) * std::sin(a), std::cos(a), std::sin(e) * std::sin(a)}, front);
    if (p == Polarisation::vertical) d.polarisation = turned({std::sin(e), 0, std::cos(e)}, front);
    return d;
}

namespace {

// The model along the directions in the way `reading` says; throws naming a direction not covered.
ModelCut readalong(const Model& model, Reading reading, Polarisation p, double front,
                   const std::vector<Direction>& directions, const std::vector<double>& values, double scan,
                   std::optional<double> floor) {
    ModelCut cut;
    cut.component = componentname(reading, p);
    const std::size_t n = directions.size();
    std::vector<double> gain(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Direction& d = directions[i];
        // A direction with no table points around it throws, naming the gap when around reports
        // one.
        const Around at = around(model, d.theta, d.phi, model.phased && reading != Reading::total);
        if (!at.count && !at.gap.empty()) {
            throw std::runtime_error("the model's pattern table has a gap " + at.gap + ", where the cut reads " + where(d));
        }
        if (!at.count) {
            throw std::runtime_error("the model does not cover the cut at " + where(d) + " (its pattern table needs that direction)");
        }
        // The total, or a model without phases, is read from a column; otherwise the field is
        // projected on the source's polarisation.
        if (reading == Reading::total || !model.phased) {
            gain[i] = *modelgain(model, reading == Reading::total        ? Component::total
                                        : reading == Reading::horizontal ? Component::horizontal
                                                                         : Component::vertical,
                                 d.theta, d.phi);
        } else {
            gain[i] = gainof(*modelfield(model, d.theta, d.phi), d.polarisation);
        }
    }
    const double top = *std::max_element(gain.begin(), gain.end());
    cut.strongestdbi = top;
    // A cut 60 dB or more below the model's peak returns with db left empty, so nothing is drawn
    // or compared.
    if (top < model.points[model.peak].total - 60) {
        cut.notcompared = "the model's " + cut.component +
                          " is null along this cut (cross-polarised, or modelled in another orientation): no difference is given";
        return cut;
    }
    cut.peakdbi = peakof(model, reading, p, front);
    std::vector<double> linear(n);
    for (std::size_t i = 0; i < n; ++i) {
        // db is relative to the cut's strongest, so its top is 0; linear is amplitude: -6 dB gives
        // about 0.501.
        cut.db.push_back(gain[i] - top);
        linear[i] = std::pow(10.0, cut.db[i] / 20);
    }
    cut.figures = analyse(linear, scan);
    const std::vector<double> measured = todb(values);
    double sum = 0;
    // Bounded by both lengths, so a shorter measurement only cuts the comparison short.
    for (std::size_t i = 0; i < n && i < measured.size(); ++i) {
        // Angles more than 20 dB below the cut's strongest are neither compared nor counted as
        // near the floor.
        if (cut.db[i] < -20) continue;
        // The bar is floor × 10^(6/20), about 1.995 × floor; written negated, so a NaN value is
        // counted as near the floor too.
        if (floor && !(values[i] >= *floor * std::pow(10.0, abovefloor / 20))) {
            ++cut.nearfloor;
            continue;
        }
        // A measured value whose dB is infinite is skipped without being counted.
        if (std::isinf(measured[i])) continue;
        const double d = measured[i] - cut.db[i];
        sum += d * d;
        cut.largest = std::max(cut.largest, std::abs(d));
        ++cut.compared;
    }
    // With nothing compared the RMS stays 0.
    cut.rms = cut.compared ? std::sqrt(sum / static_cast<double>(cut.compared)) : 0;
    return cut;
}

}  // namespace

ModelCut modelalong(const Model& model, Polarisation p, double front, const std::vector<Direction>& directions,
                    const std::vector<double>& values, double scan, std::optional<double> floor) {
    // With an unknown polarisation, or major and minor axes without phases, only the total can be
    // read.
    if (p == Polarisation::unknown || (model.majorminor && !model.phased)) {
        return readalong(model, Reading::total, p, front, directions, values, scan, floor);
    }
    // Where the source's polarisation is the model's φ̂ (or θ̂) all along the cut, that column is it.
    bool alongphi = true, alongtheta = true;
    // Along φ̂ means no part on θ̂ at any direction, and along θ̂ means no part on φ̂; an empty
    // list leaves both true and reads the horizontal column.
    for (const Direction& d : directions) {
        alongphi = alongphi && std::abs(dot(d.polarisation, thetahat(d.theta, d.phi))) < 1e-6;
        alongtheta = alongtheta && std::abs(dot(d.polarisation, phihat(d.phi))) < 1e-6;
    }
    // φ̂ is tested first, so it wins when both hold.
    const Reading reading = alongphi ? Reading::horizontal : alongtheta ? Reading::vertical : Reading::projected;
    // Projection needs the field's phases, so without them the cut is reported as not compared.
    if (reading == Reading::projected && !model.phased) {
        ModelCut cut;
        cut.component = componentname(reading, p);
        cut.notcompared = "the model gives no phases (" + model.format +
                          "), so it is not compared along this cut: only cuts at elevation 0 and in the vertical plane are";
        return cut;
    }
    return readalong(model, reading, p, front, directions, values, scan, floor);
}

ModelCut modelcut(const Model& model, const PlotFile& plot, double front, double elevation, std::optional<double> floor) {
    const std::size_t n = plot.readings.size();
    const Polarisation p = polarisationof(plot.polarisation);
    std::vector<Direction> directions;
    for (std::size_t i = 0; i < n; ++i) {
        Direction d;
        // Every reading shares one θ; its polarisation is set to exactly φ̂ or θ̂, so a known
        // polarisation always reads the HORIZ or VERTC column.
        d.theta = 90 - elevation;
        d.phi = angleof(i, n, plot.scan) + front;
        if (p == Polarisation::horizontal) d.polarisation = phihat(d.phi);
        if (p == Polarisation::vertical) d.polarisation = thetahat(d.theta, d.phi);
        directions.push_back(d);
    }
    ModelCut cut = modelalong(model, p, front, directions, plot.readings, plot.scan, floor);
    // Far below the model's peak, and the peak at another take-off angle: over ground, most likely.
    const ModelPoint& peak = model.points[model.peak];
    // With the peak at θ 80 (take-off 10) and elevation 0, the take-offs differ by 10 > 0.5, so a
    // cut more than 20 dB below the peak warns.
    if (cut.strongestdbi < peak.total - 20 && std::abs(90 - peak.theta - elevation) > 0.5) {
        cut.warning = "The model along this cut (take-off angle " + antscan::degreestext(elevation) + " degrees) lies " +
                      number(peak.total - cut.strongestdbi, 1) + " dB below its peak of " + number(peak.total, 2) +
                      " dBi, which is at take-off angle " + takeoff(model) + " degrees: --model-elevation " +
                      takeoff(model) + " reads the cut there";
    }
    return cut;
}

ModelCut sessionmodelcut(const Model& model, const Session& session, const SessionCut& cut, double front,
                         std::optional<double> floor) {
    // START, where the azimuth cuts' angle 0 lies and where a vertical cut's angle 0 stands.
    std::optional<double> start;
    // START is the first azimuth cut's measured azimuth less its angle; failing one, the first
    // cut's first azimuth.
    for (const SessionCut& c : session.cuts) {
        if (c.kind == "azimuth" && c.azimuthmeasured()) {
            start = c.azimuth.front() - c.angle.front();
            break;
        }
    }
    if (!start) start = session.cuts.front().azimuth.front();
    const Polarisation p = polarisationof(cut.polarisation);
    const bool vertical = cut.kind == "vertical";
    std::vector<Direction> directions;
    for (std::size_t i = 0; i < cut.value.size(); ++i) {
        if (!cut.azimuthmeasured()) {
            // No rotator: the angle is all there is.
            directions.push_back(modeldirection(vertical ? 0 : cut.angle[i], vertical ? cut.angle[i] : 0, front, p));
            continue;
        }
        // std::remainder wraps into -180 to 180: azimuth 350 with START 10 gives -20.
        directions.push_back(modeldirection(std::remainder(cut.azimuth[i] - *start, 360.0), cut.elevation[i], front, p));
    }
    // A cut spanning at least 359.9 degrees is analysed as a whole turn of 360, any other as 180.
    return modelalong(model, p, front, directions, cut.value, cut.scan() >= 359.9 ? 360 : 180, floor);
}

std::string differencetext(const ModelCut& cut) {
    if (!cut.notcompared.empty()) return cut.notcompared;
    return "difference " + rmstext(cut);
}

std::vector<std::string> modeltext(const Model& model, const ModelCut& cut) {
    std::string source = "Model (" + model.format;
    if (model.mhz) source += ", " + number(*model.mhz, 3) + " MHz";
    source += ", " + cut.component + ")";
    std::vector<std::string> lines;
    if (cut.notcompared.empty()) {
        lines = {source + ": " + bearingtext(cut.figures), source + ": " + beamwidthtext(cut.figures),
                 source + ": " + fronttobacktext(cut.figures), source + ": " + sidelobetext(cut.figures)};
        // The peak is marked directive when the model says so.
        lines.push_back("Model peak gain " + number(cut.peakdbi, 2) + (model.directive ? " dBi (directive)" : " dBi"));
        lines.push_back("Difference from the model: " + rmstext(cut));
    } else {
        lines.push_back(source + ": " + cut.notcompared);
    }
    if (!cut.warning.empty()) lines.push_back(cut.warning);
    return lines;
}

}  // namespace plpview
