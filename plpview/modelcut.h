// A measured cut beside its NEC model: the model read along the cut in the source's polarisation,
// its figures, and how far the measurement lies from it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "plpview/necmodel.h"
#include "plpview/pattern.h"
#include "plpview/plpfile.h"
#include "plpview/sessionread.h"

namespace plpview {

struct ModelCut {
    std::vector<double> db;     // the model at the plot's angles, dB below its strongest along the cut; empty: not compared
    Figures figures;            // the model's own figures along the cut
    std::string component;      // what was read: HORIZ, VERTC, TOTAL, or the field projected on the source's H or V
    double peakdbi = 0;         // the strongest gain in that polarisation anywhere in the model
    double rms = 0, largest = 0;  // measured less model in dB, where the model is within 20 dB of its peak
    std::size_t compared = 0;   // how many angles that was
    std::size_t nearfloor = 0;  // angles within 20 dB of its peak left out: the measurement within 6 dB of the noise floor
    double strongestdbi = 0;    // the strongest gain along the cut
    std::string notcompared;    // why the model is not compared along this cut
    std::string warning;        // the cut far below the model's peak
};

// The source's polarisation as a cut gives it: "H", "V", or unknown (the total is read).
enum class Polarisation { horizontal, vertical, unknown };
Polarisation polarisationof(const std::string& text);

// Where a cut reads the model, and the source's polarisation there as a unit vector in the model's
// x, y, z (zero: unknown).
struct Direction {
    double theta = 0, phi = 0;
    std::array<double, 3> polarisation{};
};

// The rotator's azimuth a (from START) and elevation e put the source at (cos e cos a, sin a,
// -sin e cos a) in the antenna's frame, its horizontal polarisation along (-cos e sin a, cos a,
// sin e sin a) and its vertical along (sin e, 0, cos e); θ from the z axis, φ counter-clockwise
// from the x axis, plus `front`.
Direction modeldirection(double azimuth, double elevation, double front, Polarisation p = Polarisation::unknown);

// The model along any cut: `directions[i]` is where the measured value `values[i]` (linear) lies.
// With the field's phases, it is projected on the source's polarisation; without them, a cut is read
// only where a column of the table is that projection (HORIZ along φ̂, VERTC along θ̂). `front` turns
// the antenna's frame into the model's. A model null along the cut (60 dB or more below its peak) is
// not compared. With the range's noise floor (`floor`, on the values' scale) the difference is
// taken only where the measurement stands 6 dB or more above it. Throws naming the direction when
// the model does not cover the cut, or the angles of a gap in its table.
ModelCut modelalong(const Model& model, Polarisation p, double front, const std::vector<Direction>& directions,
                    const std::vector<double>& values, double scan, std::optional<double> floor = std::nullopt);

// Above the noise floor by at least this many dB, a measurement is compared with a model.
inline constexpr double abovefloor = 6;

// A .PLP azimuth cut reads the model at take-off angle `elevation` (θ = 90 - elevation), φ =
// `front` + the plot's angle; it warns when the cut lies more than 20 dB below the model's peak and
// that peak is at another take-off angle (a model over ground, read at its horizon).
ModelCut modelcut(const Model& model, const PlotFile& plot, double front, double elevation = 0,
                  std::optional<double> floor = std::nullopt);

// A session's cut reads the model where each row's measured azimuth (from START) and elevation put
// the source: whole turns, 180-degree and whole vertical planes alike. A cut whose rows give no
// azimuth or elevation is read by its angle: an azimuth cut's at elevation 0, a vertical cut's as its
// vertical angle.
ModelCut sessionmodelcut(const Model& model, const Session& session, const SessionCut& cut, double front,
                         std::optional<double> floor = std::nullopt);

// The console's lines for the model beside a measurement.
std::vector<std::string> modeltext(const Model& model, const ModelCut& cut);

// The model's difference in short: "difference 0.12 dB RMS, 0.40 dB largest (361 angles ...)", or
// why there is none.
std::string differencetext(const ModelCut& cut);

}  // namespace plpview
