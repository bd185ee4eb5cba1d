#include "run/session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

#include "analyser/trace.h"
#include "console/console.h"
#include "plotfile/recovery.h"
#include "plotfile/sessionfile.h"
#include "rotator/placement.h"

namespace antscan {
namespace {

using Clock = std::chrono::steady_clock;

// One measured cut.
struct Measured {
    Cut cut;
    std::string file;             // PATH + its name
    std::vector<double> valLin;   // placed at the plot's angles, in millivolts
    std::vector<double> other;    // the other axis where each value lies
    std::string stamp;            // its date line
};

double wrap360(double a) {
    const double r = std::fmod(a, 360.0);
    return r < 0 ? r + 360 : r;
}

// The state of a session: its settings, what has been measured, and the answers.
struct Session {
    const ScanSettings& settings;
    const SessionStart& start;
    std::vector<Measured> done;
    PlotAnswers answers;
    double Vmax = 0;  // the strongest reading of the session so far (NORM 99)
    bool rescaled = false;

    double scanangle(const Cut& c) const { return c.kind == CutKind::vertical ? 180 : settings.rotator->angle; }

    PlotSettings plotsettings(const Cut& c) const {
        return {settings.Npoints, c.kind == CutKind::vertical ? "180" : settings.Ang, settings.Mycall, settings.Path};
    }

    std::vector<double> scaled(const Measured& m) const {
        return settings.Nlevel == 99 ? scaletrace(m.valLin, Vmax) : normalisetrace(m.valLin, settings.Nlevel);
    }

    void writecut(const Measured& m) const {
        PlotAnswers a = answers;
        if (m.cut.polarisation) a.polarisation = std::string(1, m.cut.polarisation);
        a.stamp = m.stamp;
        const std::string text = plotfiletext(plotsettings(m.cut), scaled(m), a);
        try {
            savewhole(m.file, text);
        } catch (const std::exception& e) {
            const std::string saved = saverecovery(m.file, text);
            throw std::runtime_error(std::string(e.what()) + (saved.empty() ? "" : "; its readings are saved in " + saved));
        }
    }

    void writesession() const {
        const RotatorSettings& r = *settings.rotator;
        SessionHeader h;
        h.frequency = start.frequency;
        h.date = done.empty() ? plotstamp() : done.front().stamp;
        h.mycall = settings.Mycall;
        h.antenna = answers.name;
        h.elements = answers.elements;
        h.angles = settings.Ang;
        h.trot = settings.Trot;
        h.norm = std::to_string(settings.Nlevel);
        h.analyser = settings.Ultra == "True" ? "TinySA Ultra" : "TinySA basic";
        h.rotator = start.rotatorname;
        std::vector<SessionRow> rows;
        for (std::size_t k = 0; k < done.size(); ++k) {
            const Measured& m = done[k];
            const std::vector<double> values = scaled(m);
            const double span = scanangle(m.cut);
            for (std::size_t j = 0; j < values.size(); ++j) {
                SessionRow row;
                row.cut = static_cast<int>(k + 1);
                row.kind = m.cut.kind == CutKind::vertical ? "vertical" : "azimuth";
                row.polarisation = m.cut.polarisation;
                row.angle = values.size() > 1 ? span * static_cast<double>(j) / static_cast<double>(values.size() - 1) : 0;
                if (m.cut.kind == CutKind::vertical) {
                    row.azimuth = wrap360(m.other[j]);
                    row.elevation = start.cuts.lowest + row.angle;
                } else {
                    row.azimuth = wrap360(r.start + row.angle);
                    row.elevation = m.other[j];
                }
                if (m.valLin[j] > 0) row.dbm = 20 * std::log10(m.valLin[j] / 224);
                row.value = values[j];
                rows.push_back(row);
            }
        }
        savewhole(sessionfilename(settings.Path, start.testname), sessiontext(h, rows));
    }
};

// What the error says of the cuts measured before it.
std::string kept(const Session& s) {
    const std::string session = s.start.testname + "-session.csv";
    if (s.done.empty()) return "no cut was completed";
    if (s.done.size() == 1) {
        return "cut 1 (" + cutlabel(s.done.front().cut) + ") is kept in " +
               s.done.front().file.substr(s.settings.Path.size()) + " and " + session;
    }
    return "cuts 1 to " + std::to_string(s.done.size()) + " are kept in their plot files and in " + session;
}

}  // namespace

void runsession(Link& TSA, Rotator& rot, const ScanSettings& settings, const SessionStart& start) {
    const RotatorSettings& r = *settings.rotator;
    Session s{settings, start, {}, {}, 0, false};
    const std::size_t n = start.cuts.cuts.size();
    // START in the rotator's frame, where the vertical cut turns.
    double startazimuth = start.turn.begin + (start.turn.plotoffset == 0 ? 0 : 360 - start.turn.plotoffset);
    if (startazimuth > start.range.maxaz) startazimuth -= 360;
    try {
        for (std::size_t k = 0; k < n; ++k) {
            const Cut& cut = start.cuts.cuts[k];
            const std::string number = std::to_string(k + 1) + " of " + std::to_string(n);
            CutTurn turn = cutturn(cut, start.cuts, start.turn, start.range, r.angle, startazimuth);
            turn.sweep.label = "cut " + number + ": " + cutlabel(cut);
            const bool newpolarisation = k > 0 && cut.polarisation != start.cuts.cuts[k - 1].polarisation;
            if (newpolarisation) {
                prompt(std::string("Turn the antenna on its mount (or switch the feed) to ") +
                       (cut.polarisation == 'H' ? "horizontal" : "vertical") +
                       " polarisation and press <ENTER> to go on ");
            }
            const Arrival arrival = turnto(rot, turn.approach.azimuth, turn.approach.elevation);
            if (k == 0) {
                showmsg({"The antenna is at", onedecimal(arrival.rest.azimuth), "degrees, elevation",
                         onedecimal(arrival.rest.elevation) + ",", "where the first cut starts"});
                prompt("Ready: press <ENTER> to start the " + std::to_string(n) + " cuts of the plan ");
            }
            const auto t0 = sendcmd(TSA, "resume");
            showmsg({"Running cut", number + ":", cutlabel(cut)});
            const std::vector<TrackPoint> track = turnthrough(rot, turn.sweep, t0 + std::chrono::seconds(r.seconds));
            sendcmd(TSA, "pause");
            rotatorstop(rot);
            sendcmd(TSA, "data 2");
            flush(TSA);
            const bool toprompt = TSA.prompts;
            const std::vector<double> valLin = capturetrace(TSA, settings.Npoints);
            if (toprompt && k == 0) showpointsadvice(static_cast<std::int64_t>(valLin.size()), settings.Npoints, settingsfilename);
            const bool whole = cut.kind == CutKind::azimuth && start.turn.whole;
            const Placement placed =
                placereadings(turn.sweep, whole, cut.kind == CutKind::azimuth ? start.turn.plotoffset : 0,
                              s.scanangle(cut), r.seconds, track, clockseconds(t0), valLin,
                              cut.kind == CutKind::vertical ? startazimuth : 0);
            // The antenna's questions, once; the cut is kept even when the input ends at them.
            std::exception_ptr unanswered;
            if (k == 0) {
                try {
                    s.answers.name = prompt("Name of antenna? ");
                    s.answers.elements = prompt("How many elements? ");
                    if (!cut.polarisation) s.answers.polarisation = prompt("What polarisation (H or V)? ");
                } catch (const std::exception&) {
                    unanswered = std::current_exception();
                }
            }
            Measured m{cut, settings.Path + cutfilename(start.cuts, cut, start.testname), placed.values, placed.other,
                       plotstamp()};
            // One scale for the session: a stronger cut puts the earlier ones on its scale.
            // With NORM 99, until some cut has given a scale this one must (and says why where it cannot).
            bool stronger = false;
            if (settings.Nlevel == 99) {
                const double strongest = !(s.Vmax > 0) ? strongestreading(m.valLin)
                                         : m.valLin.empty() ? 0
                                                            : *std::max_element(m.valLin.begin(), m.valLin.end());
                stronger = strongest > s.Vmax;
                if (stronger) s.Vmax = strongest;
            }
            if (stronger && !s.done.empty()) {
                if (!s.rescaled) {
                    showmsg({"Cut", number, "is the strongest yet: the earlier cuts' files are rewritten on the session's scale"});
                    s.rescaled = true;
                }
                for (const Measured& earlier : s.done) s.writecut(earlier);
            }
            s.writecut(m);
            s.done.push_back(std::move(m));
            s.writesession();
            interruptnote("antscan: interrupted; " + kept(s) + "\n");
            if (unanswered) std::rethrow_exception(unanswered);
            showmsg({"Saved cut", number, "(" + cutlabel(cut) + ")", "to file", s.done.back().file.substr(settings.Path.size())});
        }
    } catch (const std::exception& e) {
        interruptnote("");
        throw std::runtime_error(std::string(e.what()) + "; " + kept(s));
    }
    interruptnote("");
}

}  // namespace antscan
