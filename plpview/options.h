// plpview's command line: read into one value, then checked once against its rules, so that what
// is drawn is decided in one place and every refusal is worded there.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plpview {

struct Options {
    std::vector<std::string> files;  // the .PLP files or the session, in the order given
    bool version = false;            // --version alone
    bool csv = false;                // --csv: the levels as CSV instead of the picture
    bool common = false;             // --common: one scale for every file
    bool mirror = false;             // --mirror: an antenna symmetric up and down
    std::optional<double> referencegain;  // --reference-gain DBI: the first antenna's gain
    std::optional<double> gain;           // --gain DBI, for the Planet file
    std::optional<double> mhz;            // --frequency MHZ
    std::optional<double> noise;          // --noise DBM: the range's noise floor
    std::optional<double> norm;           // --norm N: the fixed NORM the .PLP files were measured with
    std::string output;                   // -o OUTPUT; empty: named after the (first) file
    std::string model;                    // --model MODEL: a NEC model's output
    std::string msi;                      // --msi OUT.msi: a Planet file instead of the picture
    std::string polarisation;             // --polarisation H|V, of a session's Planet file
    double front = 0;                     // --model-front PHI, added to the model's phi
    std::optional<double> elevation;      // --model-elevation E: the model's take-off angle along a cut
};

// The command line read, or why it cannot be: `refusal` is the sentence to print (without
// "plpview: "), empty for the usage text. Values are checked as they are read (numbers, the range
// of each); the rules between options, which need to know whether the file is a session, are
// `choose`'s.
struct Parsed {
    Options options;
    bool refused = false;
    std::string refusal;
};
Parsed parseoptions(const std::vector<std::string>& args);

// What plpview makes of the files.
enum class Mode {
    usage,             // a combination plpview does not draw: the usage text
    sessionplanet,     // --msi from a session
    referencedplanet,  // --msi --common --reference-gain REF.PLP H.PLP V.PLP
    planet,            // --msi H.PLP V.PLP
    session,           // a session's picture (or CSV) and figures
    model,             // one .PLP file beside its NEC model
    files,             // one .PLP file alone, or several compared
};

// The mode for these options, `session` telling whether the one file given is a session. A
// refusal (a sentence, without "plpview: ") is given before any file is read; the usage text is
// given only after the noise floor was checked against the files, as a mode.
struct Choice {
    Mode mode = Mode::usage;
    std::string refusal;
};
Choice choose(const Options& options, bool session);

// Whether a noise floor is placed on .PLP files' scale (--noise with --norm, not a session).
bool plotfloorgiven(const Options& options, bool session);

}  // namespace plpview
