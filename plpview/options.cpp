/*
 * Turns plpview's argument words into an Options value, then into a Mode or a refusal, in two
 * steps taken in order. parseoptions reads each word and checks each value on its own, stopping at
 * the first bad one. choose then applies the rules between options, once the caller knows whether
 * the one file is a session. Both report a refusal as a sentence, and an empty sentence means the
 * usage text; plotfloorgiven answers whether a noise floor goes on .PLP files' scale.
 */
#include "plpview/options.h"

#include <cmath>

#include "numbers/readreal.h"

namespace plpview {
namespace {

// The default empty sentence stands for the usage text; a non-empty one is printed as the reason.
Parsed refuse(std::string sentence = {}) {
    Parsed p;
    p.refused = true;
    p.refusal = std::move(sentence);
    return p;
}

}  // namespace

Parsed parseoptions(const std::vector<std::string>& args) {
    Parsed parsed;
    Options& o = parsed.options;
    // --version counts only as the sole argument; given with anything else, it reaches the last
    // branch below as an unknown option and gives the usage text.
    if (args.size() == 1 && args.front() == "--version") {
        o.version = true;
        return parsed;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Whether a value follows. An option that needs one but ends the list fails its branch and
        // falls to the usage text, as "a.PLP -o" does. The following word is always taken as the
        // value even when it starts with '-', so "--noise -97.4" reads -97.4.
        const bool valued = i + 1 < args.size();
        if (a == "--csv") {
            o.csv = true;
        } else if (a == "--common") {
            o.common = true;
        } else if (a == "--mirror") {
            o.mirror = true;
        } else if (a == "--reference-gain" && valued) {
            const std::string& v = args[++i];
            o.referencegain = antscan::readreal(v);
            // A word readreal cannot read and an infinite number get the same sentence.
            if (!o.referencegain || !std::isfinite(*o.referencegain)) return refuse("the reference gain \"" + v + "\" is not a number of dBi");
        } else if (a == "-o" && valued) {
            o.output = args[++i];
        } else if (a == "--msi" && valued) {
            o.msi = args[++i];
        } else if ((a == "--gain" || a == "--frequency") && valued) {
            const std::string& v = args[++i];
            const std::optional<double> x = antscan::readreal(v);
            // A frequency must also be above zero, so 0 and -5 are refused, while a gain may be
            // any finite number. substr(2) drops the "--" to name the option: "the frequency \"0\"
            // is not a number".
            if (!x || !std::isfinite(*x) || (a == "--frequency" && !(*x > 0))) {
                return refuse("the " + a.substr(2) + " \"" + v + "\" is not a number");
            }
            (a == "--gain" ? o.gain : o.mhz) = *x;
        } else if ((a == "--noise" || a == "--norm") && valued) {
            const std::string& v = args[++i];
            const std::optional<double> x = antscan::readreal(v);
            if (!x || !std::isfinite(*x)) {
                return refuse(a == "--noise" ? "the noise floor \"" + v + "\" is not a level in dBm (--noise DBM)"
                                             : "the NORM \"" + v + "\" is not a level in dBm (--norm N)");
            }
            (a == "--noise" ? o.noise : o.norm) = *x;
        } else if (a == "--polarisation" && valued) {
            o.polarisation = args[++i];
            // The value is stored before it is checked, and only the exact uppercase H or V
            // passes.
            if (o.polarisation != "H" && o.polarisation != "V") return refuse("the polarisation \"" + o.polarisation + "\" is neither H nor V");
        } else if (a == "--model" && valued) {
            o.model = args[++i];
        } else if (a == "--model-front" && valued) {
            const std::string& v = args[++i];
            const std::optional<double> phi = antscan::readreal(v);
            if (!phi || !std::isfinite(*phi)) return refuse("the model's front \"" + v + "\" is not an angle in degrees");
            o.front = *phi;
        } else if (a == "--model-elevation" && valued) {
            const std::string& v = args[++i];
            const std::optional<double> e = antscan::readreal(v);
            // Written as !(|e| <= 90) so that NaN and infinities fail too: 90 passes, while 90.5
            // and -91 are refused.
            if (!e || !(std::abs(*e) <= 90)) return refuse("the model's take-off angle \"" + v + "\" is not an angle from -90 to 90 degrees");
            o.elevation = *e;
        } else if (!a.empty() && a[0] != '-') {
            // Any non-empty word not starting with '-' is a file, kept in the order given; an
            // empty word falls to the usage text.
            o.files.push_back(a);
        } else {
            return refuse();
        }
    }
    // Options with no file, as in "--csv --common", give the usage text.
    if (o.files.empty()) return refuse();
    return parsed;
}

// A session's rows already give levels in dBm, so only .PLP files with both --noise and --norm
// place a floor.
bool plotfloorgiven(const Options& o, bool session) { return !session && o.noise && o.norm; }

Choice choose(const Options& o, bool session) {
    Choice c;
    // The first file names the input in the refusals below.
    const std::string file = o.files.empty() ? std::string() : o.files.front();
    // The refusals are checked in this order and only the first that holds is given, so
    // "--model-elevation 10 --norm -20 s.csv" names the elevation.
    if (o.elevation && session) {
        c.refusal = "--model-elevation reads a .PLP file's cut; " + file + " is a session, whose cuts give their own elevations";
    } else if (session && o.norm) {
        c.refusal = "--norm gives the NORM of .PLP files; " + file + " is a session, whose rows give their levels in dBm";
    } else if (!session && o.norm && !o.noise) {
        c.refusal = "--norm N places the noise floor on the .PLP files' scale: give --noise DBM with it";
    } else if (!session && o.noise && !o.norm) {
        c.refusal = "--noise with .PLP files needs --norm N, the fixed NORM in dBm they were measured with";
    } else if (!session && o.noise && *o.norm == 99) {
        c.refusal = "--norm 99 scales each file to its own strongest reading, whose level in dBm is not known: "
                    "--noise needs the fixed NORM the files were measured with";
    }
    // A refused Choice keeps the default Mode::usage.
    if (!c.refusal.empty()) return c;
    // Not alone means more than one file, --common or --reference-gain; so "--model m.out
    // --reference-gain 2 a.PLP" draws as files rather than as a model.
    const bool alone = o.files.size() == 1 && !o.common && !o.referencegain;
    if (!o.msi.empty() && session) {
        // A session's --msi comes before every other option, with --csv, --common and
        // --polarisation all ignored.
        c.mode = Mode::sessionplanet;
    } else if (!o.polarisation.empty()) {
        // --polarisation outside a session's --msi gives usage. With .PLP files, --msi then needs
        // either exactly two files without --model, --csv, --common or --reference-gain (planet),
        // or three files with both --common and --reference-gain (referencedplanet); every other
        // --msi combination gives usage.
        c.mode = Mode::usage;
    } else if (!o.msi.empty()) {
        if (!o.model.empty() || o.csv) c.mode = Mode::usage;
        else if (o.files.size() == 3 && o.common && o.referencegain) c.mode = Mode::referencedplanet;
        else if (o.files.size() != 2 || o.common || o.referencegain) c.mode = Mode::usage;
        else c.mode = Mode::planet;
    } else if (alone && session) {
        // One session draws as a session even with --model or --csv; --common sends it to files
        // instead.
        c.mode = Mode::session;
    } else if (!o.model.empty() && alone) {
        // A NEC model beside one .PLP file is drawn only as a picture, so --csv with it gives the
        // usage text.
        c.mode = o.csv ? Mode::usage : Mode::model;
    } else {
        // Everything else, such as several files with --model, or a session with --common.
        c.mode = Mode::files;
    }
    return c;
}

}  // namespace plpview
