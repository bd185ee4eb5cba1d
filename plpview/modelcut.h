// A measured cut beside its NEC model: the model read along the cut, its figures, and how far the
// measurement lies from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plpview/necmodel.h"
#include "plpview/pattern.h"
#include "plpview/plpfile.h"

namespace plpview {

struct ModelCut {
    std::vector<double> db;     // the model at the plot's angles, dB below its strongest along the cut
    Figures figures;            // the model's own figures along the cut
    Component component = Component::total;
    double peakdbi = 0;         // the component's strongest gain anywhere in the model
    double rms = 0, largest = 0;  // measured less model in dB, where the model is within 20 dB of its peak
    std::size_t compared = 0;   // how many angles that was
};

// The component a cut of this polarisation ("Horizontal", "Vertical") is compared with: HORIZ, VERTC,
// or TOTAL where the polarisation is not known or the table gives major and minor axes.
Component componentfor(const Model& model, const std::string& polarisation);
std::string componentname(const Model& model, Component c);

// An azimuth cut at elevation 0 reads the model at θ = 90°, φ = `front` + the plot's angle. Throws
// naming the direction when the model does not cover the cut.
ModelCut modelcut(const Model& model, const PlotFile& plot, double front);

// Where a cut reads the model: the rotator's azimuth a (from START) and elevation e put the source
// at (cos e cos a, sin a, -sin e cos a) in the antenna's frame; θ from its z axis, φ counter-clockwise
// from its x axis, plus `front`.
struct Direction {
    double theta, phi;
};
Direction modeldirection(double azimuth, double elevation, double front);

// The model along any cut: `directions[i]` is where the measured value `values[i]` (linear) lies.
ModelCut modelalong(const Model& model, Component component, const std::vector<Direction>& directions,
                    const std::vector<double>& values, double scan);

// The console's lines for the model beside a measurement.
std::vector<std::string> modeltext(const Model& model, const ModelCut& cut);

}  // namespace plpview
