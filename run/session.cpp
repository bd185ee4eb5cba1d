#include "run/session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

#include "angles/angles.h"
#include "analyser/trace.h"
#include "console/console.h"
#include "plotfile/recovery.h"
#include "plotfile/sessionfile.h"
#include "rotator/placement.h"
#include "numbers/decimals.h"
#include "rotator/turn.h"
#include "run/cutfilename.h"
#include "run/devicenotes.h"
#include "run/failurewords.h"
#include "run/noisestep.h"
#include "units/scale.h"

namespace antscan {
namespace {

using Clock = std::chrono::steady_clock;

// One measured cut.
struct Measured {
    Cut cut;
    std::string file;              // PATH + its name
    std::vector<double> valLin;    // placed at the plot's angles, in millivolts
    std::vector<double> azimuth;   // where the rotator stood for each value
    std::vector<double> elevation;
    std::string stamp;             // its date line
    std::string savedas;           // where its readings are on disk: its file, a recovery file, or nowhere
    std::vector<double> written;   // a kept cut's values as its files hold them, until a rescale
};

// The state of a session: its settings, what has been measured, and the answers.
struct Session {
    Analyser& TSA;
    Turner& rot;
    Operator& op;
    const ScanSettings& settings;
    const SessionStart& start;
    std::vector<Measured> done;
    PlotAnswers answers;
    double Vmax = 0;  // the strongest reading of the session so far (NORM 99)
    bool rescaled = false;
    std::size_t sessioncuts = 0;  // the cuts the session file on disk holds
    std::string sessionsaved;     // where it is
    std::size_t first = 0;        // the first cut this run measures (a resumed plan's next)
    std::vector<std::pair<std::size_t, std::string>> parts;  // each part's first cut and date
    std::string noise;            // the noise floor in dBm, once measured

    const RotatorSettings& rotator() const { return *settings.rotator; }
    std::size_t count() const { return start.cuts.cuts.size(); }
    std::string number(std::size_t k) const { return std::to_string(k + 1) + " of " + std::to_string(count()); }
    std::string sessionfile() const { return sessionfilename(settings.Path, start.testname); }
};

bool vertical(const Sweep& sweep) { return sweep.axis == Axis::elevation; }

std::int64_t sweepseconds(const Session& s, const Sweep& sweep) {
    return vertical(sweep) ? s.rotator().verticalseconds : s.rotator().seconds;
}

PlotSettings plotsettings(const Session& s, const Cut& c) {
    return {s.settings.Npoints, degreestext(c.geometry.scanangle), s.settings.Mycall, s.settings.Path};
}

std::vector<double> scaled(const Session& s, const Measured& m) {
    if (!m.written.empty()) return m.written;
    return normscale(s.settings.Nlevel).strongest ? scaletrace(m.valLin, s.Vmax) : normalisetrace(m.valLin, s.settings.Nlevel);
}

std::string plottext(const Session& s, const Measured& m) {
    PlotAnswers a = s.answers;
    if (m.cut.polarisation) a.polarisation = std::string(1, m.cut.polarisation);
    a.stamp = m.stamp;
    return plotfiletext(plotsettings(s, m.cut), scaled(s, m), a);
}

// The kinds of cut in the plan, each with its value: "azimuth 360, vertical 360".
std::string perkind(const Session& s, const std::string& azimuth, const std::string& verticalvalue) {
    bool az = false, vert = false;
    for (const Cut& c : s.start.cuts.cuts) (c.kind == CutKind::vertical ? vert : az) = true;
    std::string text = az ? "azimuth " + azimuth : "";
    if (vert) text += (text.empty() ? "" : ", ") + std::string("vertical ") + verticalvalue;
    return text;
}

std::string sessiontextnow(const Session& s) {
    SessionHeader h;
    h.frequency = s.start.frequency;
    h.date = !s.parts.empty() ? s.parts.front().second : s.done.empty() ? plotstamp() : s.done.front().stamp;
    h.mycall = s.settings.Mycall;
    h.antenna = s.answers.name;
    h.elements = s.answers.elements;
    bool half = false;
    for (const Cut& c : s.start.cuts.cuts) half = half || c.halfplane;
    h.angles = perkind(s, degreestext(s.rotator().angle), half ? "180" : "360");
    h.trot = perkind(s, s.settings.Trot, s.rotator().verticaltrot);
    h.norm = std::to_string(s.settings.Nlevel);
    h.analyser = s.settings.ultra ? "TinySA Ultra" : "TinySA basic";
    h.rotator = s.start.rotatorname;
    h.start = degreestext(s.rotator().start);
    h.noise = s.noise;
    h.plan = planline(s.settings);
    h.cuts = cutsline(s.start.cuts);
    h.measured = partsline(s.parts, s.done.size());
    std::vector<SessionRow> rows;
    for (std::size_t k = 0; k < s.done.size(); ++k) {
        const Measured& m = s.done[k];
        const std::vector<double> values = scaled(s, m);
        const double span = m.cut.geometry.scanangle;
        for (std::size_t j = 0; j < values.size(); ++j) {
            SessionRow row;
            row.cut = static_cast<int>(k + 1);
            row.kind = m.cut.kind == CutKind::vertical ? "vertical" : "azimuth";
            row.polarisation = m.cut.polarisation;
            row.angle = plotangle(j, values.size(), span);
            row.azimuth = wrap360(m.azimuth[j]);
            row.elevation = m.elevation[j];
            if (m.valLin[j] > 0) row.dbm = millivoltstolevel(m.valLin[j]);
            row.value = values[j];
            rows.push_back(row);
        }
    }
    return sessiontext(h, rows);
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}

// What the error says of the cuts measured before it: only what is on disk.
std::string kept(const Session& s) {
    if (s.done.empty()) return "no cut was completed";
    const std::size_t n = s.done.size();
    std::vector<std::string> where, nowhere;
    bool ownfiles = true;
    for (std::size_t k = 0; k < n; ++k) {
        const Measured& m = s.done[k];
        if (m.savedas.empty()) nowhere.push_back(std::to_string(k + 1));
        else where.push_back(m.savedas);
        ownfiles = ownfiles && m.savedas == m.file;
    }
    const bool sessionwhole = s.sessioncuts == n && s.sessionsaved == s.sessionfile();
    std::string text;
    if (n == 1 && !where.empty()) {
        text = "cut 1 (" + cutlabel(s.done.front().cut) + ") is kept in " + where.front();
    } else if (ownfiles && sessionwhole) {
        return "cuts 1 to " + std::to_string(n) + " are kept in their plot files and in " + s.sessionsaved;
    } else if (!where.empty()) {
        text = "cuts 1 to " + std::to_string(n) + " are kept in " + joined(where);
    }
    if (!nowhere.empty()) {
        text += (text.empty() ? "" : "; ") + std::string(nowhere.size() == 1 ? "cut " : "cuts ") + joined(nowhere) +
                " could be saved nowhere";
    }
    if (s.sessioncuts == n) {
        text += (n == 1 && nowhere.empty() ? " and " : "; the session file is ") + s.sessionsaved;
    } else if (s.sessioncuts > 0) {
        text += "; " + s.sessionsaved + " holds " +
                (s.sessioncuts == 1 ? "cut 1" : "cuts 1 to " + std::to_string(s.sessioncuts)) + " only";
    } else {
        text += "; no session file could be written";
    }
    return text;
}

// --- The steps of a cut ------------------------------------------------------------------------

// Turns the antenna to where the cut's first sweep starts.
Arrival movetocut(Session& s, const Cut& cut, bool sent) { return s.rot.turnto(cut.geometry.sweeps.front().approach, sent); }

// Before the first go-ahead: both axes' speeds, measured on the moves to the first cut (with a
// short tilt first where the plan turns the elevation and the move would not show its speed), and
// each kind of cut that cannot finish in its time named with the time to set.
Arrival approachplan(Session& s) {
    const Cut& first = s.start.cuts.cuts[s.first];
    const Position target = first.geometry.sweeps.front().approach;
    bool tilts = false;
    for (std::size_t k = s.first; k < s.count(); ++k) tilts = tilts || s.start.cuts.cuts[k].kind == CutKind::vertical;
    // Where the move to the first cut would not show an axis's speed, the antenna goes there by
    // way of a point 10 degrees off it on that axis.
    Arrival probe;
    const Position now = s.rot.position();
    const RotatorRange& r = s.start.range;
    Position via = target;
    if (std::abs(now.azimuth - target.azimuth) < 10) {
        via.azimuth = target.azimuth - 10 >= r.minaz ? target.azimuth - 10 : target.azimuth + 10;
    }
    if (tilts && std::abs(now.elevation - target.elevation) < 10) {
        via.elevation = target.elevation + 10 <= r.maxel ? target.elevation + 10 : target.elevation - 10;
    }
    if (via.azimuth != target.azimuth || via.elevation != target.elevation) probe = s.rot.turnto(via, false);
    Arrival arrival = s.rot.turnto(target, false);
    if (!(arrival.azspeed > 0)) arrival.azspeed = probe.azspeed;
    if (!(arrival.elspeed > 0)) arrival.elspeed = probe.elspeed;
    if (!(arrival.startup > 0)) arrival.startup = probe.startup;
    return arrival;
}

void adviseplan(const Session& s, const Arrival& arrival) {
    std::vector<std::string> azcuts, vcuts;
    for (std::size_t k = s.first; k < s.count(); ++k) {
        (s.start.cuts.cuts[k].kind == CutKind::vertical ? vcuts : azcuts).push_back(std::to_string(k + 1));
    }
    auto name = [](const std::vector<std::string>& cuts) {
        return (cuts.size() == 1 ? "cut " : "cuts ") + joined(cuts);
    };
    if (!azcuts.empty()) {
        const std::string advice = speedadvice(name(azcuts), "azimuth", s.rotator().angle, arrival.azspeed,
                                               arrival.startup, s.rotator().seconds, "TROT");
        if (!advice.empty()) say(s.op, {advice});
    }
    if (!vcuts.empty()) {
        const std::string advice = speedadvice("each sweep of " + name(vcuts), "elevation", 180, arrival.elspeed,
                                               arrival.startup, s.rotator().verticalseconds, "TROT_VERTICAL");
        if (!advice.empty()) say(s.op, {advice});
    }
}

// One sweep: the analyser sweeps while the rotator turns; then the readings are read back.
SweepScan scansweep(Session& s, const Sweep& sweep) {
    const std::string& wanted = vertical(sweep) ? s.rotator().verticaltrot : s.settings.Trot;
    s.TSA.setsweeptime(wanted);
    SweepScan scan;
    scan.seconds = sweepseconds(s, sweep);
    const auto t0 = s.TSA.send("resume");
    scan.t0 = clockseconds(t0);
    try {
        scan.track = s.rot.turnthrough(sweep, t0 + std::chrono::seconds(scan.seconds),
                                       [&](Clock::time_point until) { s.TSA.watchuntil(until); });
    } catch (const std::exception&) {
        // The analyser is not left sweeping when the rotator is lost.
        try {
            s.TSA.send("pause");
        } catch (const std::exception&) {
            // It has gone too.
        }
        throw;
    }
    s.TSA.send("pause");
    s.rot.stop();
    s.TSA.send("data 2");
    s.TSA.flush();
    scan.valLin = s.TSA.capture(s.settings.Npoints);
    showreadcount(s.op, scan.valLin.size(), s.TSA.prompts(), s.settings.Npoints);
    return scan;
}

// Every sweep of the cut, each from where it starts.
std::vector<SweepScan> scancut(Session& s, const Cut& cut, std::size_t k) {
    std::vector<SweepScan> scans;
    for (std::size_t i = 0; i < cut.geometry.sweeps.size(); ++i) {
        Sweep sweep = cut.geometry.sweeps[i];
        sweep.label = "cut " + s.number(k) + ": " + cutlabel(cut) +
                      (cut.geometry.sweeps.size() > 1 ? " (sweep " + std::to_string(i + 1) + " of " +
                                                            std::to_string(cut.geometry.sweeps.size()) + ")"
                                                      : "");
        if (i > 0) s.rot.turnto(sweep.approach, false);
        const bool toprompt = s.TSA.prompts();
        scans.push_back(scansweep(s, sweep));
        // A sweep that did not cover its part of the cut ends the cut now, not after the next one.
        checksweep(cut.geometry, i, scans.back());
        if (toprompt && k == 0 && i == 0) {
            showpointsadvice(s.op, static_cast<std::int64_t>(scans.back().valLin.size()), s.settings.Npoints, settingsfilename);
        }
    }
    return scans;
}

void askpolarisation(Session& s, const Cut& cut) {
    s.op.ask(std::string("Turn the antenna on its mount (or switch the feed) to ") +
           (cut.polarisation == 'H' ? "horizontal" : "vertical") + " polarisation and press <ENTER> to go on ");
}

// The antenna's questions, once, after the first cut, while the rotator already goes on to the
// next. The cut is kept even when the input ends at them: the end of input comes back.
std::exception_ptr askantenna(Session& s, const Cut& cut, std::size_t k) {
    if (k + 1 < s.count()) {
        const Position next = s.start.cuts.cuts[k + 1].geometry.sweeps.front().approach;
        s.rot.set(next);
    }
    try {
        s.answers.name = s.op.ask("Name of antenna? ");
        s.answers.elements = s.op.ask("How many elements? ");
        if (!cut.polarisation) s.answers.polarisation = s.op.ask("What polarisation (H or V)? ");
    } catch (const std::exception&) {
        return std::current_exception();
    }
    return nullptr;
}

// Saves the cut first (or its recovery file), then puts the earlier cuts on the session's scale
// where this one is the strongest yet, then the session file (or its recovery copy). Throws naming
// every file that could not be written, once all that could be saved is.
void savecut(Session& s, Measured m, std::size_t k) {
    bool stronger = false;
    if (normscale(s.settings.Nlevel).strongest) {
        // Until some cut has given a scale this one must (and says why where it cannot).
        const double strongest = !(s.Vmax > 0) ? strongestreading(m.valLin)
                                 : m.valLin.empty() ? 0
                                                    : *std::max_element(m.valLin.begin(), m.valLin.end());
        stronger = strongest > s.Vmax;
        if (stronger) s.Vmax = strongest;
    }
    std::vector<std::string> failed;
    const std::string text = plottext(s, m);
    try {
        savewhole(m.file, text);
        m.savedas = m.file;
    } catch (const std::exception& e) {
        m.savedas = saverecovery(m.file, text);
        failed.push_back(std::string(e.what()) + (m.savedas.empty() ? "" : "; its readings are saved in " + m.savedas));
    }
    s.done.push_back(std::move(m));
    if (stronger && s.done.size() > 1) {
        if (!s.rescaled) {
            say(s.op, {"Cut", s.number(k), "is the strongest yet: the earlier cuts' files are rewritten on the session's scale"});
            s.rescaled = true;
        }
        for (std::size_t i = 0; i + 1 < s.done.size(); ++i) {
            Measured& earlier = s.done[i];
            earlier.written.clear();  // now scaled from its levels
            if (earlier.savedas.empty()) continue;
            try {
                savewhole(earlier.savedas, plottext(s, earlier));
            } catch (const std::exception& e) {
                failed.push_back(std::string(e.what()) + "; it keeps cut " + std::to_string(i + 1) +
                                 " on the earlier scale");
            }
        }
    }
    const std::string session = sessiontextnow(s);
    try {
        savewhole(s.sessionfile(), session, "the session file");
        s.sessionsaved = s.sessionfile();
        s.sessioncuts = s.done.size();
    } catch (const std::exception& e) {
        std::string copy = saverecovery(s.sessionfile(), session);
        if (!copy.empty()) {
            s.sessionsaved = copy;
            s.sessioncuts = s.done.size();
        }
        failed.push_back(std::string(e.what()) + (copy.empty() ? "" : "; the session is saved in " + copy));
    }
    if (!failed.empty()) {
        std::string all;
        for (const std::string& f : failed) all += (all.empty() ? "" : "; ") + f;
        throw std::runtime_error(all);
    }
}

// The antenna's answers into the files of the cuts measured so far.
void saveanswers(Session& s) {
    for (const Measured& m : s.done) {
        if (!m.savedas.empty()) savewhole(m.savedas, plottext(s, m));
    }
    if (!s.sessionsaved.empty()) savewhole(s.sessionsaved, sessiontextnow(s), "the session file");
}

// The cuts an earlier run measured, taken up as if this run had measured them.
void takeup(Session& s, const KeptSession& kept) {
    s.first = kept.cuts.size();
    for (std::size_t k = 0; k < s.first; ++k) {
        const KeptCut& c = kept.cuts[k];
        const Cut& cut = s.start.cuts.cuts[k];
        const std::string file = s.settings.Path + cutfilename(s.start.cuts, cut, s.start.testname);
        s.done.push_back({cut, file, c.valLin, c.azimuth, c.elevation, c.stamp, c.onfile ? file : "", c.values});
        if (normscale(s.settings.Nlevel).strongest) {
            for (const double v : c.valLin) s.Vmax = std::max(s.Vmax, v);
        }
    }
    s.answers.name = kept.antenna;
    s.answers.elements = kept.elements;
    s.answers.polarisation = kept.polarisation;
    s.parts = kept.parts;
    s.sessioncuts = s.first;
    s.sessionsaved = s.sessionfile();
}

// The antenna's questions are asked after the run's first cut when no earlier run has answered them.
bool unanswered(const Session& s) {
    if (s.first == 0) return true;
    const bool polarisation = !s.start.cuts.cuts[s.first].polarisation && s.answers.polarisation.empty();
    return (s.answers.name.empty() && s.answers.elements.empty()) || polarisation;
}

// The strongest reading of the session, in millivolts.
double strongest(const Session& s) {
    double v = 0;
    for (const Measured& m : s.done) {
        for (const double x : m.valLin) v = std::max(v, x);
    }
    return v;
}

// With NOISEFLOOR, after the last cut: the floor, into the session file. The cuts are saved before
// the operator is asked, so neither the end of input nor the interrupt key here loses any.
void noisestep(Session& s) {
    s.noise = measurenoisefloor(s.TSA, s.op, s.settings, strongest(s));
    const std::string session = sessiontextnow(s);
    try {
        savewhole(s.sessionfile(), session, "the session file");
    } catch (const std::exception& e) {
        const std::string copy = saverecovery(s.sessionfile(), session);
        throw std::runtime_error(std::string(e.what()) + (copy.empty() ? "; the noise floor of " + s.noise + " dBm is not recorded"
                                                                        : "; the session with its noise floor is saved in " + copy));
    }
}

}  // namespace

std::string speedadvice(const std::string& cuts, const std::string& axis, double angle, double speed, double startup,
                        std::int64_t seconds, const std::string& key) {
    if (!(speed > 0)) return {};
    const std::int64_t enough = enoughtime(startup, angle, speed);
    if (enough <= seconds) return {};
    return "The rotator turns at about " + onedecimal(speed) + " degrees per second in " + axis + ": the " +
           degreestext(angle) + " degrees of " + cuts + " take about " + onedecimal(std::max(0.0, startup) + angle / speed) +
           " s with its start, too long for " + key + " = " + std::to_string(seconds) + "; set " + key + " = " + std::to_string(enough) +
           " or more";
}

void runsession(Analyser& TSA, Turner& rot, Operator& op, const ScanSettings& settings, const SessionStart& start) {
    Session s{TSA, rot, op, settings, start, {}, {}, 0, false, 0, {}, 0, {}, {}};
    takeup(s, start.kept);
    if (s.first > 0) s.op.note("antscan: interrupted; " + kept(s) + "\n");
    const std::size_t n = s.count();
    const bool ask = unanswered(s);
    try {
        for (std::size_t k = s.first; k < n; ++k) {
            const Cut& cut = start.cuts.cuts[k];
            if (k == s.first) {
                const Arrival arrival = approachplan(s);
                say(s.op, {"The antenna is at", onedecimal(arrival.rest.azimuth), "degrees, elevation",
                         onedecimal(arrival.rest.elevation) + ",",
                         k == 0 ? "where the first cut starts" : "where cut " + std::to_string(k + 1) + " starts"});
                if (start.turn.plotoffset != 0) {
                    say(s.op, {"The rotator's range holds no whole turn from START =", degreestext(s.rotator().start) + ":",
                             "the azimuth cuts turn between", degreestext(start.turn.begin), "and",
                             degreestext(start.turn.begin + 360) + ",", "and the plot's 0 degrees stays at START"});
                }
                for (const Cut& c : start.cuts.cuts) {
                    if (c.halfplane) {
                        say(s.op, {"The rotator cannot reach START + 180 =", degreestext(s.rotator().start + 180),
                                 "degrees: the vertical cut measures the half plane at START, from elevation",
                                 degreestext(start.range.minel), "up"});
                        break;
                    }
                }
                adviseplan(s, arrival);
                if (k == 0) {
                    s.op.ask("Ready: press <ENTER> to start the " + std::to_string(n) + (n == 1 ? " cut" : " cuts") +
                           " of the plan ");
                } else {
                    s.op.ask("Ready: press <ENTER> to resume the plan at cut " + s.number(k) + " ");
                    if (cut.polarisation != start.cuts.cuts[k - 1].polarisation) askpolarisation(s, cut);
                }
            } else {
                // The move to this cut went out while the antenna's questions were asked.
                movetocut(s, cut, k == s.first + 1 && ask);
                if (cut.polarisation != start.cuts.cuts[k - 1].polarisation) askpolarisation(s, cut);
            }
            say(s.op, {"Running cut", s.number(k) + ":", cutlabel(cut)});
            const std::vector<SweepScan> scans = scancut(s, cut, k);
            std::size_t count = 0;
            for (const SweepScan& scan : scans) count += scan.valLin.size();
            const Placement placed = placecut(cut.geometry, scans, count);
            const std::string stamp = plotstamp();
            if (k == s.first && k > 0) s.parts.emplace_back(k, stamp);
            savecut(s, {cut, settings.Path + cutfilename(start.cuts, cut, start.testname), placed.values, placed.azimuth,
                        placed.elevation, stamp, {}, {}},
                    k);
            s.op.note("antscan: interrupted; " + kept(s) + "\n");
            if (k == s.first && ask) {
                // The cut is saved before its questions, so that neither the end of input nor the
                // interrupt key there loses it; the answers then go into its files.
                const std::exception_ptr unanswered = askantenna(s, cut, k);
                saveanswers(s);
                if (unanswered) std::rethrow_exception(unanswered);
            }
            say(s.op, {"Saved cut", s.number(k), "(" + cutlabel(cut) + ")", "to file", s.done.back().file.substr(settings.Path.size())});
        }
        if (settings.noisefloor) noisestep(s);
    } catch (const std::exception& e) {
        s.op.note("");
        // A failure that lost a cut is said of the cut under way, not of the ones kept.
        std::string what = failurewords(e);
        if (losescut(e)) {
            what += s.done.size() < n ? "; cut " + std::to_string(s.done.size() + 1) + " (" +
                                            cutlabel(start.cuts.cuts[s.done.size()]) + ") was not saved"
                                      : "; no plot file was written";
        }
        throw std::runtime_error(what + "; " + kept(s));
    }
    s.op.note("");
}

}  // namespace antscan
