// plpview: draws a .PLP polar plot file as an SVG picture (or writes its pattern as CSV) and prints
// the antenna's figures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "numbers/readreal.h"
#include "antscan_version.h"
#include "console/console.h"
#include "text/systemtext.h"
#include "plotfile/savefile.h"
#include "plpview/compare.h"
#include "plpview/modelcut.h"
#include "plpview/msi.h"
#include "plpview/sessionread.h"
#include "plpview/sessionpicture.h"
#include "plpview/sessionview.h"
#include "plpview/necmodel.h"
#include "plpview/noise.h"
#include "plpview/options.h"
#include "plpview/pattern.h"
#include "plpview/plpfile.h"
#include "plpview/svg.h"

namespace {

// Written as antscan writes its plot files: to a temporary file beside it, renamed onto the name when
// complete, so that a failed write leaves any older file as it was. Never onto one of the files read.
void save(const std::filesystem::path& path, const std::string& bytes, const char* what, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code error;
        if (std::filesystem::equivalent(path, input, error)) {
            throw std::runtime_error("the output " + path.string() + " is the input file " + input + ": give another output name");
        }
    }
    antscan::SaveFile file = antscan::savebegin(antscan::fromsystemtext(path.string()), what);
    try {
        antscan::savewrite(file, bytes);
        antscan::savecommit(file);
    } catch (...) {
        antscan::saveabandon(file);
        throw;
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: plpview [--csv] [--common] [--reference-gain DBI] [--noise DBM --norm N] [-o OUTPUT] FILE.PLP [FILE.PLP ...]\n"
                 "       plpview --model MODEL [--model-front PHI] [--model-elevation E] [--frequency MHZ] [--common]\n"
                 "               [--noise DBM --norm N] [-o OUTPUT] FILE.PLP [FILE.PLP ...]\n"
                 "       plpview --msi OUT.msi [--gain DBI] [--frequency MHZ] [--noise DBM --norm N] H.PLP V.PLP\n"
                 "       plpview --msi OUT.msi --common --reference-gain DBI [--frequency MHZ] [--noise DBM --norm N] REF.PLP H.PLP V.PLP\n"
                 "       plpview --msi OUT.msi [--gain DBI] [--mirror] [--polarisation H|V] [--noise DBM] SESSION.csv\n"
                 "       plpview [--csv] [--mirror] [--model MODEL [--model-front PHI] [--frequency MHZ]] [--noise DBM] [-o OUTPUT] SESSION.csv\n"
                 "       plpview --version\n");
    return 2;
}

// A whole session: every cut on one diagram, their figures, a heat map and the directivity.
int viewsession(const plpview::Options& o) {
    const std::string& file = o.files.front();
    const plpview::Session session = plpview::readsession(file);
    const std::optional<plpview::Noise> floor = plpview::sessionnoise(session, o.noise);
    std::optional<plpview::Model> model;
    if (!o.model.empty()) model = plpview::readmodel(o.model, o.mhz ? o.mhz : session.mhz());
    const plpview::SessionView view = plpview::viewsession(session, o.mirror, model ? &*model : nullptr, o.front, floor);
    std::filesystem::path out = o.output.empty() ? std::filesystem::path(file) : std::filesystem::path(o.output);
    if (o.output.empty()) out.replace_filename(out.stem().string() + (o.csv ? "-levels.csv" : ".svg"));
    save(out, o.csv ? plpview::sessioncsv(session) : plpview::drawsession(view), o.csv ? "the CSV file" : "the picture", {file, o.model});
    for (const std::string& line : plpview::sessionlines(view)) std::printf("%s\n", line.c_str());
    std::printf("Wrote %s\n", out.string().c_str());
    return 0;
}

// Whether the file is a session file, by its content.
bool issession(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(8192, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return plpview::lookslikesession(head);
}

// The Planet file written, then what the console says of it (`chosen`: which polarisation, if any).
void savemsi(const std::string& out, const plpview::MsiSource& source, const std::vector<std::string>& inputs,
             const std::string& chosen = "") {
    const plpview::Msi msi = plpview::makemsi(source);
    save(out, msi.text, "the Planet file", inputs);
    if (!chosen.empty()) std::printf("%s\n", chosen.c_str());
    for (const std::string& note : msi.notes) std::printf("%s\n", note.c_str());
    std::printf("Wrote %s\n", out.c_str());
}

// A Planet file from a horizontal and a vertical cut, the last two files given.
int writemsi(const plpview::Options& o, std::optional<double> gain, std::optional<plpview::Noise> noise) {
    const std::string& hfile = o.files[o.files.size() - 2];
    const std::string& vfile = o.files.back();
    const plpview::PlotFile h = plpview::readplotfile(hfile);
    plpview::MsiSource source;
    source.horizontal = plpview::msicut(h, hfile);
    source.vertical = plpview::msicut(plpview::readplotfile(vfile), vfile);
    source.name = h.name;
    source.make = h.callsign;
    source.polarisation = h.polarisation.find("Vertical") != std::string::npos ? "V" : "H";
    source.mhz = o.mhz;
    source.gain = gain;
    source.noise = noise;
    savemsi(o.msi, source, o.files);
    return 0;
}

// The same, its gain estimated against a reference antenna, the first file, as for --common (unless
// --gain gives it).
int writereferencedmsi(const plpview::Options& o, std::optional<plpview::Noise> noise) {
    std::vector<plpview::Pattern> pair(2);
    for (std::size_t k = 0; k < 2; ++k) {
        pair[k].file = o.files[k];
        pair[k].plot = plpview::readplotfile(o.files[k]);
        pair[k].figures = plpview::analyse(pair[k].plot.readings, pair[k].plot.scan, o.files[k]);
    }
    const plpview::Comparison c = plpview::compare(std::move(pair), true, o.referencegain);
    std::optional<double> gain = o.gain;
    if (!gain && c.patterns[1].gaindbi) {
        gain = c.patterns[1].gaindbi;
        std::printf("GAIN %.2f dBi is the estimate against %s\n", *gain, o.files[0].c_str());
    }
    return writemsi(o, gain, noise);
}

// A Planet file from a session: its azimuth cut at elevation 0 and its vertical cut, of the
// co-polar polarisation unless one is given; the gain from the session's directivity when no --gain
// is given.
int writesessionmsi(const plpview::Options& o) {
    const std::string& file = o.files.front();
    const plpview::Session session = plpview::readsession(file);
    const std::optional<plpview::Noise> floor = plpview::sessionnoise(session, o.noise);
    std::string chosen;
    plpview::MsiSource source = plpview::sessionmsi(session, o.polarisation, chosen);
    source.noise = floor;
    source.gain = o.gain;
    source.mirror = o.mirror;
    if (!o.gain) {
        // A partial directivity (one polarisation's power) overstates the gain: it is not written.
        const plpview::Directivity d = plpview::sessiondirectivity(session, o.mirror);
        if (d.dbi && d.partial.empty()) {
            source.gain = d.dbi;
            source.gainsource = "the session's directivity";
        } else if (d.dbi) {
            source.nogain = "the session's partial directivity (" + d.partial + " only, " + plpview::number(*d.dbi, 2) +
                            " dBi) overstates the gain (give --gain DBI, or measure both polarisations)";
        }
    }
    savemsi(o.msi, source, {file}, chosen);
    return 0;
}

// The floor for one plot file: none for a file scaled to its own strongest reading (NORM 99),
// whose level in dBm is not known, which is said when `file` names it.
std::optional<plpview::Noise> plotfloor(std::optional<plpview::Noise> noise, const plpview::PlotFile& plot,
                                        const std::string& file = {}) {
    if (!noise || !plpview::scaledtoitself(plot)) return noise;
    if (!file.empty()) {
        std::printf("%s is drawn without the noise floor: a strongest reading of exactly 1000.0 marks a file written with "
                    "NORM 99, whose level in dBm is not known\n", file.c_str());
    }
    return std::nullopt;
}

// A cut's figures for the console, and the floor against its strongest reading.
void printfigures(const plpview::Figures& f, const std::vector<double>& readings, const std::optional<plpview::Noise>& noise) {
    std::printf("%s\n%s\n%s\n%s\n", plpview::bearingtext(f).c_str(), plpview::beamwidthtext(f).c_str(), plpview::fronttobacktext(f).c_str(),
                plpview::sidelobetext(f).c_str());
    if (noise) std::printf("%s\n", plpview::floorline(*noise, *std::max_element(readings.begin(), readings.end())).c_str());
}

// One measured cut beside its NEC model: the picture with the model dashed, and the figures of both.
int withmodel(const plpview::Options& o, std::optional<plpview::Noise> noise) {
    const std::string& file = o.files.front();
    const double elevation = o.elevation.value_or(0);
    const plpview::PlotFile plot = plpview::readplotfile(file);
    plpview::Figures figures = plpview::analyse(plot.readings, plot.scan, file);
    noise = plotfloor(noise, plot, file);
    if (noise) plpview::setfloor(figures, plot.readings, *noise);
    const plpview::Model model = plpview::readmodel(o.model, o.mhz);
    const plpview::ModelCut cut =
        plpview::modelcut(model, plot, o.front, elevation, noise ? std::optional<double>(noise->value) : std::nullopt);
    std::vector<std::string> lines = plpview::modeltext(model, cut);
    for (const std::string& note : plpview::frequencynotes(model, o.mhz)) lines.push_back(note);
    std::filesystem::path out = o.output.empty() ? std::filesystem::path(file) : std::filesystem::path(o.output);
    if (o.output.empty()) out.replace_extension(".svg");
    save(out, plpview::drawsvg(plot, figures, &cut.db, lines, noise ? &*noise : nullptr), "the picture", {file, o.model});
    printfigures(figures, plot.readings, noise);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::printf("Wrote %s\n", out.string().c_str());
    return 0;
}

// One file: its picture (or CSV) beside it and its figures, as always.
int drawone(const plpview::Options& o, plpview::Pattern& p, std::optional<plpview::Noise> noise) {
    noise = plotfloor(noise, p.plot, p.file);
    if (noise) plpview::setfloor(p.figures, p.plot.readings, *noise);
    std::filesystem::path out = o.output.empty() ? std::filesystem::path(p.file) : std::filesystem::path(o.output);
    if (o.output.empty()) out.replace_extension(o.csv ? ".csv" : ".svg");
    save(out, o.csv ? plpview::tocsv(p.plot) : plpview::drawsvg(p.plot, p.figures, nullptr, {}, noise ? &*noise : nullptr),
         o.csv ? "the CSV file" : "the picture", o.files);
    printfigures(p.figures, p.plot.readings, noise);
    std::printf("Wrote %s\n", out.string().c_str());
    return 0;
}

// Several files (or one on a common scale): one picture (or CSV) of them all, named by -o or after
// the first file. With a model, it is read along every file's cut, each at the file's polarisation.
int drawcompared(const plpview::Options& o, std::vector<plpview::Pattern> patterns, const std::optional<plpview::Noise>& noise) {
    std::vector<std::string> modellines;
    if (!o.model.empty()) {
        const plpview::Model model = plpview::readmodel(o.model, o.mhz);
        for (plpview::Pattern& p : patterns) {
            const plpview::ModelCut cut =
                plpview::modelcut(model, p.plot, o.front, o.elevation.value_or(0), noise ? std::optional<double>(noise->value) : std::nullopt);
            p.modeldb = cut.db;
            for (const std::string& line : plpview::modeltext(model, cut)) modellines.push_back(p.file + ": " + line);
        }
        for (const std::string& note : plpview::frequencynotes(model, o.mhz)) modellines.push_back(note);
    }
    const plpview::Comparison c = plpview::compare(std::move(patterns), o.common, o.referencegain, noise);
    std::filesystem::path out(o.output);
    if (o.output.empty()) {
        out = std::filesystem::path(o.files.front());
        out.replace_filename(out.stem().string() + (o.csv ? "-compare.csv" : "-compare.svg"));
    }
    std::vector<std::string> inputs = o.files;
    if (!o.model.empty()) inputs.push_back(o.model);
    save(out, o.csv ? plpview::comparisoncsv(c) : plpview::drawcomparison(c), o.csv ? "the CSV file" : "the picture", inputs);
    for (const std::string& line : plpview::comparisontext(c)) std::printf("%s\n", line.c_str());
    for (const std::string& line : modellines) std::printf("%s\n", line.c_str());
    std::printf("Wrote %s\n", out.string().c_str());
    return 0;
}

// The .PLP files read and analysed, then drawn alone or compared.
int run(const plpview::Options& o, const std::optional<plpview::Noise>& noise) {
    if (o.files.size() > plpview::maxcompared) {
        throw std::runtime_error("at most " + std::to_string(plpview::maxcompared) + " files can be compared; " +
                                 std::to_string(o.files.size()) + " were given");
    }
    std::vector<plpview::Pattern> patterns;
    for (const std::string& file : o.files) {
        plpview::Pattern p;
        p.file = file;
        p.plot = plpview::readplotfile(file);
        p.figures = plpview::analyse(p.plot.readings, p.plot.scan, file);
        patterns.push_back(std::move(p));
    }
    if (o.files.size() == 1 && !o.common && !o.referencegain) return drawone(o, patterns.front(), noise);
    return drawcompared(o, std::move(patterns), noise);
}

}  // namespace

int main(int argc, char** argv) {
    const plpview::Parsed parsed = plpview::parseoptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.refused && parsed.refusal.empty()) return usage();
    if (parsed.refused) {
        std::fprintf(stderr, "plpview: %s\n", parsed.refusal.c_str());
        return 2;
    }
    const plpview::Options& o = parsed.options;
    if (o.version) {
        std::printf("plpview %s\n", ANTSCAN_VERSION);
        return 0;
    }
    // Ctrl+C removes a file half written; a file-size limit is a failed write that is reported.
    antscan::installinterrupthandler();
    antscan::setsaveguard(antscan::guardfile);
    try {
        const bool session = o.files.size() == 1 && issession(o.files.front());
        const plpview::Choice choice = plpview::choose(o, session);
        if (!choice.refusal.empty()) {
            std::fprintf(stderr, "plpview: %s\n", choice.refusal.c_str());
            return 2;
        }
        // The floor on the .PLP files' scale: 1000 is NORM dBm.
        const std::optional<plpview::Noise> floor =
            plpview::plotfloorgiven(o, session) ? std::optional<plpview::Noise>(plpview::noiseatnorm(*o.noise, *o.norm)) : std::nullopt;
        if (floor) {
            for (const std::string& file : o.files) {
                const plpview::PlotFile plot = plpview::readplotfile(file);
                if (plotfloor(floor, plot)) plpview::checkbelow(*floor, *std::max_element(plot.readings.begin(), plot.readings.end()), file);
            }
        }
        switch (choice.mode) {
            case plpview::Mode::usage: return usage();
            case plpview::Mode::sessionplanet: return writesessionmsi(o);
            case plpview::Mode::referencedplanet: return writereferencedmsi(o, floor);
            case plpview::Mode::planet: return writemsi(o, o.gain, floor);
            case plpview::Mode::session: return viewsession(o);
            case plpview::Mode::model: return withmodel(o, floor);
            case plpview::Mode::files: return run(o, floor);
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plpview: %s\n", e.what());
        return 1;
    }
}
