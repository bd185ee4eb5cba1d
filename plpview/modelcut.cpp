#include "plpview/modelcut.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "plpview/svg.h"

namespace plpview {

Component componentfor(const Model& model, const std::string& polarisation) {
    if (model.majorminor) return Component::total;
    if (polarisation.find("Horizontal") != std::string::npos) return Component::horizontal;
    if (polarisation.find("Vertical") != std::string::npos) return Component::vertical;
    return Component::total;
}

std::string componentname(const Model& model, Component c) {
    if (c == Component::total) return "TOTAL";
    if (model.majorminor) return c == Component::vertical ? "MAJOR" : "MINOR";
    return c == Component::vertical ? "VERTC" : "HORIZ";
}

Direction modeldirection(double azimuth, double elevation, double front) {
    const double pi = std::acos(-1.0);
    const double a = azimuth * pi / 180, e = elevation * pi / 180;
    const double x = std::cos(e) * std::cos(a), y = std::sin(a), z = -std::sin(e) * std::cos(a);
    const double theta = std::acos(std::clamp(z, -1.0, 1.0)) * 180 / pi;
    // Straight up or down the model's φ does not matter; elsewhere it is the bearing in x, y.
    const double phi = std::abs(x) < 1e-12 && std::abs(y) < 1e-12 ? 0 : std::atan2(y, x) * 180 / pi;
    return {theta, phi + front};
}

ModelCut modelalong(const Model& model, Component component, const std::vector<Direction>& directions,
                    const std::vector<double>& values, double scan) {
    ModelCut cut;
    cut.component = component;
    cut.peakdbi = modelpeak(model, component);
    const std::size_t n = directions.size();
    std::vector<double> gain(n);
    const ModelRows rows = modelrows(model, component);
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<double> g = modelgain(rows, directions[i].theta, directions[i].phi);
        if (!g) {
            throw std::runtime_error("the model does not cover the cut at theta " + number(directions[i].theta, 2) +
                                     ", phi " + number(directions[i].phi, 2) +
                                     " degrees (its pattern table needs that direction)");
        }
        gain[i] = *g;
    }
    const double top = *std::max_element(gain.begin(), gain.end());
    std::vector<double> linear(n);
    for (std::size_t i = 0; i < n; ++i) {
        cut.db.push_back(gain[i] - top);
        linear[i] = std::pow(10.0, cut.db[i] / 20);
    }
    cut.figures = analyse(linear, scan);
    const std::vector<double> measured = todb(values);
    double sum = 0;
    for (std::size_t i = 0; i < n && i < measured.size(); ++i) {
        if (cut.db[i] < -20 || std::isinf(measured[i])) continue;
        const double d = measured[i] - cut.db[i];
        sum += d * d;
        cut.largest = std::max(cut.largest, std::abs(d));
        ++cut.compared;
    }
    cut.rms = cut.compared ? std::sqrt(sum / static_cast<double>(cut.compared)) : 0;
    return cut;
}

ModelCut modelcut(const Model& model, const PlotFile& plot, double front) {
    const std::size_t n = plot.readings.size();
    std::vector<Direction> directions;
    for (std::size_t i = 0; i < n; ++i) directions.push_back(modeldirection(angleof(i, n, plot.scan), 0, front));
    return modelalong(model, componentfor(model, plot.polarisation), directions, plot.readings, plot.scan);
}

std::vector<std::string> modeltext(const Model& model, const ModelCut& cut) {
    std::string source = "Model (" + model.format;
    if (model.mhz) source += ", " + number(*model.mhz, 3) + " MHz";
    source += ", " + componentname(model, cut.component) + ")";
    return {source + ": " + bearingtext(cut.figures),
            source + ": " + beamwidthtext(cut.figures),
            source + ": " + fronttobacktext(cut.figures),
            source + ": " + sidelobetext(cut.figures),
            "Model peak gain " + number(cut.peakdbi, 2) + (model.directive ? " dBi (directive)" : " dBi"),
            "Difference from the model: " + number(cut.rms, 2) + " dB RMS, " + number(cut.largest, 2) + " dB largest (" +
                std::to_string(cut.compared) + " angles within 20 dB of its peak)"};
}

}  // namespace plpview
