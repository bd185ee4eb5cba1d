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

ModelCut modelcut(const Model& model, const PlotFile& plot, double front) {
    ModelCut cut;
    cut.component = componentfor(model, plot.polarisation);
    cut.peakdbi = modelpeak(model, cut.component);
    const std::size_t n = plot.readings.size();
    std::vector<double> gain(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double phi = front + angleof(i, n, plot.scan);
        const std::optional<double> g = modelgain(model, cut.component, 90, phi);
        if (!g) {
            throw std::runtime_error("the model does not cover the cut at theta 90, phi " + number(phi, 2) +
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
    cut.figures = analyse(linear, plot.scan);
    const std::vector<double> measured = todb(plot.readings);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (cut.db[i] < -20 || std::isinf(measured[i])) continue;
        const double d = measured[i] - cut.db[i];
        sum += d * d;
        cut.largest = std::max(cut.largest, std::abs(d));
        ++cut.compared;
    }
    cut.rms = cut.compared ? std::sqrt(sum / static_cast<double>(cut.compared)) : 0;
    return cut;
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
            "Difference from the model: " + number(cut.rms, 2) + " dB RMS, " + number(cut.largest, 2) +
                " dB largest, over the " + std::to_string(cut.compared) +
                " angles where the model is within 20 dB of its peak"};
}

}  // namespace plpview
