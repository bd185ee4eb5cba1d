// An antenna's NEC model: the radiation pattern table that nec2c prints, or the pattern CSV that
// newer xnec2c releases write (--write-rdpat). Which one a file is, is told by its content.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace plpview {

// The far field as a vector in the model's x, y, z.
using Field = std::array<std::complex<double>, 3>;

// One direction of the pattern: θ from the model's z axis (0 to 180), φ counter-clockwise from its
// x axis (0 to 360), in degrees; the gains in dBi (a null as nec2c prints it, -999.99). A table's
// θ outside 0 to 180 is read as the same direction inside it (θ -30, φ 0 is θ 30, φ 180).
struct ModelPoint {
    double theta = 0, phi = 0;
    double vertical = 0, horizontal = 0, total = 0;  // VERTC, HORIZ, TOTAL (or MAJOR, MINOR, TOTAL)
    Field field{};  // nec2c's E(θ) and E(φ) together, scaled so that |field · p|² is the gain in p
    std::array<double, 3> direction{};  // the unit vector towards (θ, φ)
};

// The table's directions in rows of equal θ (in order), each row's points in order of φ; the
// step is the spacing most of the table's neighbours have.
struct ModelRow {
    double theta = 0;
    double step = 0;                  // in φ; 0 for a row of one direction
    std::vector<std::size_t> points;  // into Model::points
};

struct Model {
    std::string format;          // "nec2c" or "xnec2c CSV"
    std::optional<double> mhz;   // the table's frequency, where the file gives it
    std::vector<double> frequencies;  // every frequency the file holds a table for, in its order
    bool majorminor = false;     // the table gives major and minor axes, not vertical and horizontal
    bool directive = false;      // directive gains rather than power gains
    bool phased = false;         // the file gives the field's phases (nec2c), so any polarisation can be read
    std::vector<ModelPoint> points;
    std::vector<ModelRow> rows;
    double thetastep = 0;        // between rows
    std::size_t peak = 0;        // the point of the strongest TOTAL
};

// The component a cut of this polarisation is compared with, where the model's columns serve.
enum class Component { vertical, horizontal, total };

// Reads a model: of its pattern tables, those at the frequency nearest `mhz` (the first frequency
// when it is not known), several RP cards' tables merged; tables in other layouts (NORMALIZED GAIN)
// are passed over. Throws std::runtime_error naming the file when it holds no pattern table, a
// table of fewer than two directions, or is in neither format.
Model parsemodel(const std::string& text, const std::string& filename, std::optional<double> mhz = std::nullopt);
Model readmodel(const std::string& path, std::optional<double> mhz = std::nullopt);

// What the console should say of the model's frequency: several in the file and none asked for,
// or the one used other than the one asked for.
std::vector<std::string> frequencynotes(const Model& model, std::optional<double> asked);

// The model's directions about (θ, φ) and how much each weighs: bilinear in θ and φ (φ round the
// circle). `count` 0: not covered, `gap` then says where the table has a gap wider than its step
// (empty where the direction is off the table's edge). With `anyphiatpole`, a row at θ 0 or 180
// serves for every φ (a field vector is the same there whatever φ nec2c names it by).
struct Around {
    std::size_t count = 0;
    std::array<std::size_t, 4> point{};
    std::array<double, 4> weight{};
    std::string gap;
};
Around around(const Model& model, double theta, double phi, bool anyphiatpole);

// The component's gain in dBi in the direction (θ, φ), interpolated in dB between the model's
// directions; nothing where the model does not cover that direction.
std::optional<double> modelgain(const Model& model, Component component, double theta, double phi);

// The field in the direction (θ, φ), interpolated between the model's directions (as vectors, so
// that the poles and the phases are no trouble); nothing where the model does not cover it.
std::optional<Field> modelfield(const Model& model, double theta, double phi);

// The strongest gain of the component anywhere in the model, in dBi.
double modelpeak(const Model& model, Component component);

// The power gain (linear) of a field received in the polarisation p (a unit vector), and in dBi,
// -999.99 for a null.
double received(const Field& field, const std::array<double, 3>& p);
double gainof(const Field& field, const std::array<double, 3>& p);

}  // namespace plpview
