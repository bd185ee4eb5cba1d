// An antenna's NEC model: the radiation pattern table that nec2c prints, or the pattern CSV that
// newer xnec2c releases write (--write-rdpat). Which one a file is, is told by its content.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plpview {

// One direction of the pattern: θ from the model's z axis, φ counter-clockwise from its x axis,
// in degrees; the gains in dBi (a null as nec2c prints it, -999.99).
struct ModelPoint {
    double theta = 0, phi = 0;
    double vertical = 0, horizontal = 0, total = 0;  // VERTC, HORIZ, TOTAL (or MAJOR, MINOR, TOTAL)
};

struct Model {
    std::string format;          // "nec2c" or "xnec2c CSV"
    std::optional<double> mhz;   // the table's frequency, where the file gives it
    bool majorminor = false;     // the table gives major and minor axes, not vertical and horizontal
    bool directive = false;      // directive gains rather than power gains
    std::vector<ModelPoint> points;
};

// The component a cut of this polarisation is compared with.
enum class Component { vertical, horizontal, total };

// Reads a model: of nec2c's pattern tables, those at the frequency nearest `mhz` (the first
// frequency when it is not known), several RP cards' tables merged; tables in other layouts
// (NORMALIZED GAIN) are passed over. Throws std::runtime_error naming the file when it holds no
// pattern table, a table of fewer than two directions, or is in neither format.
Model parsemodel(const std::string& text, const std::string& filename, std::optional<double> mhz = std::nullopt);
Model readmodel(const std::string& path, std::optional<double> mhz = std::nullopt);

// One component of the model arranged for reading: rows of equal θ in order, each its (φ, gain)
// in order of φ (0 to 360).
struct ModelRows {
    std::vector<std::pair<double, std::vector<std::pair<double, double>>>> rows;
};
ModelRows modelrows(const Model& model, Component component);

// The component's gain in dBi in the direction (θ, φ), interpolated between the model's directions
// (angles matched within a small tolerance, φ round the circle); nothing where the model does not
// cover that direction.
std::optional<double> modelgain(const ModelRows& rows, double theta, double phi);
std::optional<double> modelgain(const Model& model, Component component, double theta, double phi);

// The strongest gain of the component anywhere in the model, in dBi.
double modelpeak(const Model& model, Component component);

}  // namespace plpview
