/*
 * Builds a single cut's session file from the settings and the cut's readings, and writes it
 * twice. The first write has an empty noise field and comes before the noise floor is measured;
 * the second carries the measured floor. sessiontextof turns each reading into one azimuth row.
 * save writes the whole text, and on failure tries a recovery copy and rethrows naming where the
 * data is kept.
 */
#include "run/singlesession.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "angles/angles.h"
#include "plotfile/filenames.h"
#include "plotfile/recovery.h"
#include "plotfile/sessionfile.h"
#include "numbers/decimals.h"
#include "units/levels.h"
#include "run/failurewords.h"
#include "run/noisestep.h"

namespace antscan {
namespace {

std::string sessiontextof(const ScanSettings& settings, const SingleCut& cut, const std::string& noise) {
    SessionHeader h;
    h.frequency = cut.frequency;
    h.date = cut.answers.stamp;
    h.mycall = settings.Mycall;
    h.antenna = cut.answers.name;
    h.elements = cut.answers.elements;
    // Any Ang other than "180" gives a 360 span, for example "90".
    const std::string span = settings.Ang == "180" ? "180" : "360";
    h.angles = "azimuth " + span;
    h.trot = "azimuth " + settings.Trot;
    h.norm = std::to_string(settings.Nlevel);
    h.analyser = settings.ultra ? "TinySA Ultra" : "TinySA basic";
    h.rotator = cut.rotatorname;
    h.start = cut.start ? degreestext(*cut.start) : "";
    h.noise = noise;
    // Only "H" or "h" gives 'H'; anything else, including empty, gives 'V'.
    const char polarisation = cut.answers.polarisation == "H" || cut.answers.polarisation == "h" ? 'H' : 'V';
    std::vector<SessionRow> rows;
    const std::size_t n = cut.values.size();
    for (std::size_t j = 0; j < n; ++j) {
        SessionRow row;
        row.cut = 1;
        row.kind = "azimuth";
        row.polarisation = polarisation;
        row.angle = plotangle(j, n, std::stod(span));
        // Rows past the rotator's positions keep SessionRow's defaults; elevation is read at the
        // same index.
        if (j < cut.azimuth.size()) {
            row.azimuth = wrap360(cut.azimuth[j]);
            row.elevation = cut.elevation[j];
        }
        // Zero or negative readings get no dBm level.
        if (cut.valLin[j] > 0) row.dbm = millivoltstolevel(cut.valLin[j]);
        row.value = cut.values[j];
        rows.push_back(row);
    }
    return sessiontext(h, rows);
}

void save(const std::string& path, const std::string& text, const std::string& plotfile) {
    try {
        savewhole(path, text, "the session file");
    } catch (const std::exception& e) {
        // An empty result means no recovery copy was made, so the message names only the plot
        // file.
        const std::string copy = saverecovery(path, text);
        throw std::runtime_error(std::string(e.what()) + (copy.empty() ? "" : "; the session is saved in " + copy) +
                                 "; the cut is kept in " + plotfile);
    }
}

}  // namespace

void recordsinglecut(Analyser& TSA, Operator& op, const ScanSettings& settings, const SingleCut& cut) {
    const std::string path = sessionfilename(settings.Path, cut.testname);
    const std::string plotfile = plotname(cut.testname);
    // Written first so the cut has a session file even if the measurement below fails.
    save(path, sessiontextof(settings, cut, ""), plotfile);
    std::string noise;
    op.note("antscan: interrupted; the cut is kept in " + plotfile + " and " + sessionname(cut.testname) + "\n");
    try {
        // An empty cut passes 0 as its strongest reading.
        const double strongest = cut.valLin.empty() ? 0 : *std::max_element(cut.valLin.begin(), cut.valLin.end());
        noise = measurenoisefloor(TSA, op, settings, strongest);
    } catch (const std::exception& e) {
        // The note is cleared on failure as well as on success.
        op.note("");
        throw std::runtime_error(singlecutwords(e) + "; the cut is kept in " + plotfile + " and " +
                                 sessionname(cut.testname));
    }
    op.note("");
    save(path, sessiontextof(settings, cut, noise), plotfile);
}

}  // namespace antscan
