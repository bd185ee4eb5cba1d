// Several patterns in one picture: overlays, one common scale, gain against a reference antenna.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plpview/noise.h"
#include "plpview/pattern.h"
#include "plpview/plpfile.h"

namespace plpview {

// At most this many files in one comparison.
inline constexpr std::size_t maxcompared = 8;

struct Pattern {
    std::string file;  // as named on the command line
    PlotFile plot;
    Figures figures;
    double strongest = 0;          // the strongest reading, as written in the file
    bool oncommonscale = false;    // drawn against the common reference rather than its own strongest
    std::optional<double> againstfirst;  // its strongest reading against the first file's, in dB
    std::optional<double> gaindbi;       // estimated gain, given the first antenna's gain
    std::vector<double> modeldb;         // a NEC model along this cut, dB below its own strongest
};

struct Comparison {
    std::vector<Pattern> patterns;
    bool common = false;             // one scale was asked for
    double reference = 0;            // the common scale's full scale: the strongest comparable reading
    std::vector<std::string> notes;  // what could not be compared, and why
    std::optional<Noise> noise;      // the range's noise floor, the same for every file (--noise, --norm)
};

// A file written with NORM 99 has its strongest reading at exactly full scale: its level says
// nothing about the level of the others.
bool scaledtoitself(const PlotFile& plot);

// Builds the comparison of the files (read already), with one common scale when asked; with a
// reference gain (dBi of the first antenna) each comparable antenna gets an estimated gain. With a
// noise floor each file's figures are limited by it.
Comparison compare(std::vector<Pattern> patterns, bool common, std::optional<double> referencegain,
                   std::optional<Noise> noise = std::nullopt);

// Each reading in dB as drawn: against the common reference, or against the pattern's strongest.
std::vector<double> drawndb(const Comparison& c, const Pattern& p);

std::string drawcomparison(const Comparison& c);

// One row per angle of the first file; a column per file, in dB as drawn, the other files
// interpolated at those angles (empty past the end of a 180-degree scan).
std::string comparisoncsv(const Comparison& c);

// The lines for the console: each file's figures, then its level against the first, then notes.
std::vector<std::string> comparisontext(const Comparison& c);

}  // namespace plpview
