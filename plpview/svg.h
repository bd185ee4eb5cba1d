// The polar diagram as an SVG picture, and the pattern as CSV.
#pragma once

#include <string>
#include <vector>

#include "plpview/pattern.h"
#include "plpview/plpfile.h"

namespace plpview {

struct Noise;

// Lowest level drawn, in dB below the strongest reading; weaker readings stay on this floor.
inline constexpr double floordb = -40;

// With a model, its cut is drawn dashed beside the measurement, against its own strongest value,
// and `modellines` (its figures, peak gain and the difference) stand under the figures. With the
// range's noise floor (`figures.floor` its level), a grey band covers the diagram up to it.
std::string drawsvg(const PlotFile& plot, const Figures& figures, const std::vector<double>* modeldb = nullptr,
                    const std::vector<std::string>& modellines = {}, const Noise* noise = nullptr);

// The noise floor's legend at (x, y): a swatch and "noise floor -97.4 dBm", then `more`.
std::string noiselegend(double x, double y, const Noise& noise, const std::string& more = "");
inline constexpr const char* noisefill = "#e4e4e4";

// "angle_deg,level_db" and one row per reading.
std::string tocsv(const PlotFile& plot);

// The readings a trace draws, in order: every one up to `most`; beyond, in each of `most / 2` equal
// runs of readings the weakest and the strongest, so that a trace of millions of readings keeps its
// peaks and nulls at the picture's resolution (a run is under a fifth of a degree at `most` 4000).
std::vector<std::size_t> traceindices(const std::vector<double>& levels, std::size_t most = 4000);

// A number with the given decimals, and text made safe for XML: shared by the pictures.
std::string number(double v, int decimals = 1);
std::string escapexml(const std::string& text);

// The figures as text lines, for the console and the picture.
std::string bearingtext(const Figures& f);
std::string beamwidthtext(const Figures& f);
std::string fronttobacktext(const Figures& f);
std::string sidelobetext(const Figures& f);

}  // namespace plpview
