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
int viewsession(const std::string& file, bool csv, bool mirror, const std::string& output, const std::string& modelfile,
                double front, std::optional<double> mhz, std::optional<double> noise) {
    const plpview::Session session = plpview::readsession(file);
    const std::optional<plpview::Noise> floor = plpview::sessionnoise(session, noise);
    std::optional<plpview::Model> model;
    if (!modelfile.empty()) model = plpview::readmodel(modelfile, mhz ? mhz : session.mhz());
    const plpview::SessionView view = plpview::viewsession(session, mirror, model ? &*model : nullptr, front, floor);
    std::filesystem::path out = output.empty() ? std::filesystem::path(file) : std::filesystem::path(output);
    if (output.empty()) out.replace_filename(out.stem().string() + (csv ? "-levels.csv" : ".svg"));
    save(out, csv ? plpview::sessioncsv(session) : plpview::drawsession(view), csv ? "the CSV file" : "the picture", {file, modelfile});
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

// A Planet file from a horizontal and a vertical cut.
int writemsi(const std::string& out, const std::string& hfile, const std::string& vfile, std::optional<double> gain,
             std::optional<double> mhz, const std::vector<std::string>& inputs, std::optional<plpview::Noise> noise) {
    const plpview::PlotFile h = plpview::readplotfile(hfile);
    plpview::MsiSource source;
    source.horizontal = plpview::msicut(h, hfile);
    source.vertical = plpview::msicut(plpview::readplotfile(vfile), vfile);
    source.name = h.name;
    source.make = h.callsign;
    source.polarisation = h.polarisation.find("Vertical") != std::string::npos ? "V" : "H";
    source.mhz = mhz;
    source.gain = gain;
    source.noise = noise;
    savemsi(out, source, inputs);
    return 0;
}

// A Planet file from a session: its azimuth cut at elevation 0 and its vertical cut, of the
// co-polar polarisation unless one is given; the gain from the session's directivity when no --gain
// is given.
int writesessionmsi(const std::string& out, const std::string& file, std::optional<double> gain, bool mirror,
                    const std::string& polarisation, std::optional<double> noise) {
    const plpview::Session session = plpview::readsession(file);
    const std::optional<plpview::Noise> floor = plpview::sessionnoise(session, noise);
    std::string chosen;
    plpview::MsiSource source = plpview::sessionmsi(session, polarisation, chosen);
    source.noise = floor;
    source.gain = gain;
    source.mirror = mirror;
    if (!gain) {
        // A partial directivity (one polarisation's power) overstates the gain: it is not written.
        const plpview::Directivity d = plpview::sessiondirectivity(session, mirror);
        if (d.dbi && d.partial.empty()) {
            source.gain = d.dbi;
            source.gainsource = "the session's directivity";
        } else if (d.dbi) {
            source.nogain = "the session's partial directivity (" + d.partial + " only, " + plpview::number(*d.dbi, 2) +
                            " dBi) overstates the gain (give --gain DBI, or measure both polarisations)";
        }
    }
    savemsi(out, source, {file}, chosen);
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

// One measured cut beside its NEC model: the picture with the model dashed, and the figures of both.
int withmodel(const std::string& file, const std::string& modelfile, double front, double elevation, std::optional<double> mhz,
              const std::string& output, std::optional<plpview::Noise> noise) {
    const plpview::PlotFile plot = plpview::readplotfile(file);
    plpview::Figures figures = plpview::analyse(plot.readings, plot.scan, file);
    noise = plotfloor(noise, plot, file);
    if (noise) plpview::setfloor(figures, plot.readings, *noise);
    const plpview::Model model = plpview::readmodel(modelfile, mhz);
    const plpview::ModelCut cut =
        plpview::modelcut(model, plot, front, elevation, noise ? std::optional<double>(noise->value) : std::nullopt);
    std::vector<std::string> lines = plpview::modeltext(model, cut);
    for (const std::string& note : plpview::frequencynotes(model, mhz)) lines.push_back(note);
    std::filesystem::path out = output.empty() ? std::filesystem::path(file) : std::filesystem::path(output);
    if (output.empty()) out.replace_extension(".svg");
    save(out, plpview::drawsvg(plot, figures, &cut.db, lines, noise ? &*noise : nullptr), "the picture", {file, modelfile});
    std::printf("%s\n%s\n%s\n%s\n", plpview::bearingtext(figures).c_str(), plpview::beamwidthtext(figures).c_str(),
                plpview::fronttobacktext(figures).c_str(), plpview::sidelobetext(figures).c_str());
    if (noise) std::printf("%s\n", plpview::floorline(*noise, *std::max_element(plot.readings.begin(), plot.readings.end())).c_str());
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::printf("Wrote %s\n", out.string().c_str());
    return 0;
}

// One file: its picture (or CSV) beside it and its figures, as always. Several: one picture (or
// CSV) of them all, named by -o or after the first file.
int run(const std::vector<std::string>& files, bool csv, bool common, std::optional<double> referencegain,
        const std::string& output, const std::string& modelfile, double front, double elevation, std::optional<double> mhz,
        std::optional<plpview::Noise> noise) {
    if (files.size() > plpview::maxcompared) {
        throw std::runtime_error("at most " + std::to_string(plpview::maxcompared) + " files can be compared; " +
                                 std::to_string(files.size()) + " were given");
    }
    std::vector<plpview::Pattern> patterns;
    for (const std::string& file : files) {
        plpview::Pattern p;
        p.file = file;
        p.plot = plpview::readplotfile(file);
        p.figures = plpview::analyse(p.plot.readings, p.plot.scan, file);
        patterns.push_back(std::move(p));
    }
    if (files.size() == 1 && !common && !referencegain) {
        plpview::Pattern& p = patterns.front();
        noise = plotfloor(noise, p.plot, p.file);
        if (noise) plpview::setfloor(p.figures, p.plot.readings, *noise);
        std::filesystem::path out = output.empty() ? std::filesystem::path(files.front()) : std::filesystem::path(output);
        if (output.empty()) out.replace_extension(csv ? ".csv" : ".svg");
        save(out, csv ? plpview::tocsv(p.plot) : plpview::drawsvg(p.plot, p.figures, nullptr, {}, noise ? &*noise : nullptr),
             csv ? "the CSV file" : "the picture", files);
        std::printf("%s\n%s\n%s\n%s\n", plpview::bearingtext(p.figures).c_str(), plpview::beamwidthtext(p.figures).c_str(),
                    plpview::fronttobacktext(p.figures).c_str(), plpview::sidelobetext(p.figures).c_str());
        if (noise) std::printf("%s\n", plpview::floorline(*noise, *std::max_element(p.plot.readings.begin(), p.plot.readings.end())).c_str());
        std::printf("Wrote %s\n", out.string().c_str());
        return 0;
    }
    // With a model, it is read along every file's cut, each at the file's polarisation.
    std::vector<std::string> modellines;
    if (!modelfile.empty()) {
        const plpview::Model model = plpview::readmodel(modelfile, mhz);
        for (plpview::Pattern& p : patterns) {
            const plpview::ModelCut cut =
                plpview::modelcut(model, p.plot, front, elevation, noise ? std::optional<double>(noise->value) : std::nullopt);
            p.modeldb = cut.db;
            for (const std::string& line : plpview::modeltext(model, cut)) modellines.push_back(p.file + ": " + line);
        }
        for (const std::string& note : plpview::frequencynotes(model, mhz)) modellines.push_back(note);
    }
    const plpview::Comparison c = plpview::compare(std::move(patterns), common, referencegain, noise);
    std::filesystem::path out(output);
    if (output.empty()) {
        out = std::filesystem::path(files.front());
        out.replace_filename(out.stem().string() + (csv ? "-compare.csv" : "-compare.svg"));
    }
    std::vector<std::string> inputs = files;
    if (!modelfile.empty()) inputs.push_back(modelfile);
    save(out, csv ? plpview::comparisoncsv(c) : plpview::drawcomparison(c), csv ? "the CSV file" : "the picture", inputs);
    for (const std::string& line : plpview::comparisontext(c)) std::printf("%s\n", line.c_str());
    for (const std::string& line : modellines) std::printf("%s\n", line.c_str());
    std::printf("Wrote %s\n", out.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("plpview %s\n", ANTSCAN_VERSION);
        return 0;
    }
    bool csv = false, common = false, mirror = false;
    std::optional<double> referencegain;
    std::string output, model, msi, polarisation;
    double front = 0, elevation = 0;
    bool elevationgiven = false;
    std::optional<double> gain, mhz, noise, norm;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--csv") {
            csv = true;
        } else if (a == "--common") {
            common = true;
        } else if (a == "--mirror") {
            mirror = true;
        } else if (a == "--reference-gain" && i + 1 < argc) {
            referencegain = antscan::readreal(argv[++i]);
            if (!referencegain || !std::isfinite(*referencegain)) {
                std::fprintf(stderr, "plpview: the reference gain \"%s\" is not a number of dBi\n", argv[i]);
                return 2;
            }
        } else if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "--msi" && i + 1 < argc) {
            msi = argv[++i];
        } else if ((a == "--gain" || a == "--frequency") && i + 1 < argc) {
            const std::optional<double> x = antscan::readreal(argv[++i]);
            if (!x || !std::isfinite(*x) || (a == "--frequency" && !(*x > 0))) {
                std::fprintf(stderr, "plpview: the %s \"%s\" is not a number\n", a.c_str() + 2, argv[i]);
                return 2;
            }
            (a == "--gain" ? gain : mhz) = *x;
        } else if ((a == "--noise" || a == "--norm") && i + 1 < argc) {
            const std::optional<double> x = antscan::readreal(argv[++i]);
            if (!x || !std::isfinite(*x)) {
                std::fprintf(stderr, a == "--noise" ? "plpview: the noise floor \"%s\" is not a level in dBm (--noise DBM)\n"
                                                    : "plpview: the NORM \"%s\" is not a level in dBm (--norm N)\n",
                             argv[i]);
                return 2;
            }
            (a == "--noise" ? noise : norm) = *x;
        } else if (a == "--polarisation" && i + 1 < argc) {
            polarisation = argv[++i];
            if (polarisation != "H" && polarisation != "V") {
                std::fprintf(stderr, "plpview: the polarisation \"%s\" is neither H nor V\n", argv[i]);
                return 2;
            }
        } else if (a == "--model" && i + 1 < argc) {
            model = argv[++i];
        } else if (a == "--model-front" && i + 1 < argc) {
            const std::optional<double> phi = antscan::readreal(argv[++i]);
            if (!phi || !std::isfinite(*phi)) {
                std::fprintf(stderr, "plpview: the model's front \"%s\" is not an angle in degrees\n", argv[i]);
                return 2;
            }
            front = *phi;
        } else if (a == "--model-elevation" && i + 1 < argc) {
            const std::optional<double> e = antscan::readreal(argv[++i]);
            if (!e || !(std::abs(*e) <= 90)) {
                std::fprintf(stderr, "plpview: the model's take-off angle \"%s\" is not an angle from -90 to 90 degrees\n", argv[i]);
                return 2;
            }
            elevation = *e;
            elevationgiven = true;
        } else if (!a.empty() && a[0] != '-') {
            files.push_back(a);
        } else {
            return usage();
        }
    }
    if (files.empty()) return usage();
    // Ctrl+C removes a file half written; a file-size limit is a failed write that is reported.
    antscan::installinterrupthandler();
    antscan::setsaveguard(antscan::guardfile);
    try {
        if (elevationgiven && files.size() == 1 && issession(files.front())) {
            std::fprintf(stderr, "plpview: --model-elevation reads a .PLP file's cut; %s is a session, whose cuts give their own elevations\n",
                         files.front().c_str());
            return 2;
        }
        const bool session = files.size() == 1 && issession(files.front());
        if (session && norm) {
            std::fprintf(stderr, "plpview: --norm gives the NORM of .PLP files; %s is a session, whose rows give their levels in dBm\n",
                         files.front().c_str());
            return 2;
        }
        if (!session && norm && !noise) {
            std::fprintf(stderr, "plpview: --norm N places the noise floor on the .PLP files' scale: give --noise DBM with it\n");
            return 2;
        }
        if (!session && noise && !norm) {
            std::fprintf(stderr, "plpview: --noise with .PLP files needs --norm N, the fixed NORM in dBm they were measured with\n");
            return 2;
        }
        if (!session && noise && *norm == 99) {
            std::fprintf(stderr, "plpview: --norm 99 scales each file to its own strongest reading, whose level in dBm is not known: "
                                 "--noise needs the fixed NORM the files were measured with\n");
            return 2;
        }
        // The floor on the .PLP files' scale: 1000 is NORM dBm.
        const std::optional<plpview::Noise> floor =
            !session && noise ? std::optional<plpview::Noise>(plpview::noiseatnorm(*noise, *norm)) : std::nullopt;
        if (floor) {
            for (const std::string& file : files) {
                const plpview::PlotFile plot = plpview::readplotfile(file);
                if (plotfloor(floor, plot)) plpview::checkbelow(*floor, *std::max_element(plot.readings.begin(), plot.readings.end()), file);
            }
        }
        if (!msi.empty() && session) {
            return writesessionmsi(msi, files.front(), gain, mirror, polarisation, noise);
        }
        if (!polarisation.empty()) return usage();
        if (!msi.empty()) {
            if (!model.empty() || csv) return usage();
            if (files.size() == 3 && common && referencegain) {
                // A reference antenna first: the gain is estimated against it, as for --common.
                std::vector<plpview::Pattern> pair(2);
                for (std::size_t k = 0; k < 2; ++k) {
                    pair[k].file = files[k];
                    pair[k].plot = plpview::readplotfile(files[k]);
                    pair[k].figures = plpview::analyse(pair[k].plot.readings, pair[k].plot.scan, files[k]);
                }
                const plpview::Comparison c = plpview::compare(std::move(pair), true, referencegain);
                if (!gain && c.patterns[1].gaindbi) {
                    gain = c.patterns[1].gaindbi;
                    std::printf("GAIN %.2f dBi is the estimate against %s\n", *gain, files[0].c_str());
                }
                return writemsi(msi, files[1], files[2], gain, mhz, files, floor);
            }
            if (files.size() != 2 || common || referencegain) return usage();
            return writemsi(msi, files[0], files[1], gain, mhz, files, floor);
        }
        if (files.size() == 1 && !common && !referencegain && issession(files.front())) {
            return viewsession(files.front(), csv, mirror, output, model, front, mhz, noise);
        }
        if (!model.empty() && files.size() == 1 && !common && !referencegain) {
            if (csv) return usage();
            return withmodel(files.front(), model, front, elevation, mhz, output, floor);
        }
        return run(files, csv, common, referencegain, output, model, front, elevation, mhz, floor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plpview: %s\n", e.what());
        return 1;
    }
}
