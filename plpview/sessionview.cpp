/*
 * Turns a read session into per-cut figures, model comparisons, a directivity, text lines and a
 * CSV. viewsession analyses each cut and then asks sessiondirectivity for a directivity. That
 * directivity is built from Ring lists: whole azimuth turns grouped by polarisation and sorted by
 * elevation, which ringpower interpolates and spherepower integrates. The returned SessionView
 * keeps pointers to the session and the model, so both must outlive it. sessionlines reads figures
 * and models by cut index, relying on viewsession having filled one of each per cut in the
 * session's order.
 */
#include "plpview/sessionview.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "angles/angles.h"
#include "plpview/svg.h"

namespace plpview {
namespace {

const double pi = std::acos(-1.0);

// The power of a whole turn at azimuth a (any angle), linear between readings.
double powerat(const SessionCut& c, double a) {
    // The angle is wrapped into the turn first, so callers may pass negative angles or angles past
    // 360, as ringpower's 180 - a does. Where valueat has nothing (past the last reading), the
    // cut's last value stands in.
    a = antscan::wrap360(a);
    const double v = c.valueat(a).value_or(c.value.back());
    // Squared because the cuts hold amplitudes and the directivity works in power.
    return v * v;
}

double strongestvalue(const Session& s) {
    // Starting at 0 keeps the result from going negative. Every cut must hold at least one value,
    // or max_element returns end and it is dereferenced.
    double top = 0;
    for (const SessionCut& c : s.cuts) top = std::max(top, *std::max_element(c.value.begin(), c.value.end()));
    return top;
}

}  // namespace

namespace {

// A whole turn at elevation e; a flipped one is read at -e for an antenna symmetric up and down.
struct Ring {
    // The elevation this turn stands for; a mirrored copy holds the negated elevation but points
    // at the same cut.
    double e;
    // A non-owning pointer into Session::cuts, so the session must outlive every ring.
    const SessionCut* cut;
};

// The power in the direction (a, e) from rings sorted by elevation, e0 = the first's: linear in
// power between the rings either side, the direction first taken into e0 <= e < e0 + 180 (the
// cut at e + 180 is the cut at e read at 180 - a).
double ringpower(const std::vector<Ring>& rings, double a, double e) {
    // The rings must be non-empty and sorted ascending by e; e0 anchors the 180-degree window. For
    // example, with e0 = -90, e = -100 becomes 80 and a = 30 is read at 150.
    const double e0 = rings.front().e;
    while (e < e0 - 1e-9) e += 180, a = 180 - a;
    while (e >= e0 + 180 - 1e-9) e -= 180, a = 180 - a;
    // k stops at the last ring below e but never past the second-to-last, so hi always exists.
    // With rings at -90, -80, ..., 90 and e = -85, k = 0, lo = -90 and hi = -80.
    std::size_t k = 0;
    while (k + 2 < rings.size() && rings[k + 1].e < e) ++k;
    const Ring& lo = rings[k];
    const Ring& hi = rings[std::min(k + 1, rings.size() - 1)];
    // In that example w = 0.5. The clamp holds an end ring's power beyond the span: with rings
    // 0..90 and e = 120, w = 1, all from the 90 ring. A single ring gives hi == lo and w = 0.
    const double w = hi.e > lo.e ? std::clamp((e - lo.e) / (hi.e - lo.e), 0.0, 1.0) : 0.0;
    return (1 - w) * powerat(*lo.cut, a) + w * powerat(*hi.cut, a);
}

// The power integrated over the sphere on a 1-degree grid.
double spherepower(const std::vector<Ring>& rings) {
    double integral = 0;
    for (int j = 0; j < 180; ++j) {
        // Midpoint rule: e runs from e0 + 0.5 to e0 + 179.5 and a from 0.5 to 359.5, which, with
        // ringpower's shift by 180, covers each direction once.
        const double e = rings.front().e + j + 0.5;
        for (int i = 0; i < 360; ++i) {
            const double a = i + 0.5;
            // The weight |cos a| in radians squared makes a constant power of 1 integrate to 4 ·
            // π, the sphere's solid angle, which the 4π · peak / integral below relies on.
            integral += ringpower(rings, a, e) * std::abs(std::cos(a * pi / 180)) * (pi / 180) * (pi / 180);
        }
    }
    return integral;
}

}  // namespace

Directivity sessiondirectivity(const Session& session, bool mirror) {
    // The whole turns of each polarisation, in the session's order.
    std::vector<std::pair<std::string, std::vector<Ring>>> byp;
    // Only azimuth cuts reaching 359.9 count as whole turns; each ring takes its cut's mean
    // elevation.
    for (const SessionCut& c : session.cuts) {
        if (c.kind != "azimuth" || c.scan() < 359.9) continue;
        auto it = std::find_if(byp.begin(), byp.end(), [&](const auto& p) { return p.first == c.polarisation; });
        // A new polarisation opens a group at the end, so groups keep the session's order.
        if (it == byp.end()) it = byp.insert(byp.end(), {c.polarisation, {}});
        it->second.push_back({c.meanelevation(), &c});
    }
    auto byelevation = [](const Ring& x, const Ring& y) { return x.e < y.e; };
    std::vector<std::pair<std::string, std::vector<Ring>>> covering;
    double firstspan = 0;
    for (auto& [polarisation, rings] : byp) {
        std::sort(rings.begin(), rings.end(), byelevation);
        if (mirror) {
            const std::size_t n = rings.size();
            // n is fixed before the loop so the copies are not mirrored again, and a ring at 0 is
            // not duplicated. Rings 0, 10, ..., 90 gain -10, ..., -90 and span 180.
            for (std::size_t i = 0; i < n; ++i) {
                if (rings[i].e > 1e-6) rings.push_back({-rings[i].e, rings[i].cut});
            }
            std::sort(rings.begin(), rings.end(), byelevation);
        }
        const double span = rings.back().e - rings.front().e;
        // Only the first polarisation's span reaches the note, e.g. "span 90.0 degrees" for turns
        // from 0 to 90.
        if (&rings == &byp.front().second) firstspan = span;
        // Half a degree of slack on 180; a single ring spans 0 and never counts.
        if (rings.size() >= 2 && span >= 180 - 0.5) covering.emplace_back(polarisation, rings);
    }
    Directivity d;
    if (covering.empty()) {
        d.note = "No directivity: the whole turns' elevations span " + number(firstspan, 1) +
                 " degrees; the sphere needs 180 (or 90 with --mirror for an antenna symmetric up and down)";
        return d;
    }
    // Both polarisations give the total power; one alone, a partial directivity.
    const bool both = covering.size() == 2 && !covering[0].first.empty() && !covering[1].first.empty();
    if (!both) {
        covering.resize(1);
        d.partial = covering[0].first.empty() ? "one polarisation" : covering[0].first;
    }
    double integral = 0, peak = 0;
    std::string turns;
    for (const auto& [polarisation, rings] : covering) {
        integral += spherepower(rings);
        // The strongest total: each reading's power and the other polarisation's in its direction.
        for (const Ring& r : rings) {
            for (std::size_t k = 0; k < r.cut->value.size(); ++k) {
                // A reading's total is its own power plus each other group's power interpolated at
                // its angle and elevation. With one group it is its own power alone.
                double p = r.cut->value[k] * r.cut->value[k];
                for (const auto& other : covering) {
                    if (&other.second != &rings) p += ringpower(other.second, r.cut->angle[k], r.e);
                }
                peak = std::max(peak, p);
            }
        }
        turns += (turns.empty() ? "" : " and ") + std::to_string(rings.size()) + " whole turns" + (both ? " of " + polarisation : "");
    }
    // Written as !(x > 0) so that NaN ends here too, as well as all-zero cuts, before the
    // logarithm.
    if (!(integral > 0) || !(peak > 0)) {
        d.note = "No directivity: the cuts hold no signal";
        return d;
    }
    d.note = "Directivity from " + turns + (mirror ? " (mirrored up and down)" : "") +
             (both ? ", their powers added and integrated" : ", power integrated") +
             " over the sphere on a 1-degree grid, linear between the cuts" +
             (both ? "" : "; " + d.partial + " only: the total needs both polarisations");
    // A constant power P gives an integral of 4πP and a peak of P, so 0 dBi.
    d.dbi = 10 * std::log10(4 * pi * peak / integral);
    return d;
}

SessionView viewsession(const Session& session, bool mirror, const Model* model, double front, std::optional<Noise> noise) {
    SessionView view;
    view.session = &session;
    view.mirror = mirror;
    view.noise = noise;
    view.strongest = strongestvalue(session);
    for (const SessionCut& c : session.cuts) {
        // A cut is analysed as a 360-degree scan once it reaches 359.9, else as a 180-degree one.
        view.figures.push_back(analyse(c.value, c.scan() >= 359.9 ? 360 : 180, session.file + ", " + c.name()));
        // Applied straight away so that figures.back() is this cut's.
        if (noise) setfloor(view.figures.back(), c.value, *noise);
    }
    const Directivity d = sessiondirectivity(session, mirror);
    view.directivity = d.dbi;
    view.partialdirectivity = d.partial;
    view.directivitynote = d.note;
    // Without a model the model fields stay empty, and sessionlines writes no model lines.
    if (!model) return view;
    view.model = model;
    view.warnings = frequencynotes(*model, session.mhz());
    for (const SessionCut& c : session.cuts) {
        try {
            view.models.push_back(sessionmodelcut(*model, session, c, front, noise ? std::optional<double>(noise->value) : std::nullopt));
        } catch (const std::runtime_error& e) {
            // Rethrown with the file and cut name in front, so the message says which cut failed.
            throw std::runtime_error(session.file + ", " + c.name() + ": " + e.what());
        }
        // Kept index-aligned with models and with the session's cuts.
        view.modeltopdbi.push_back(view.models.back().strongestdbi);
    }
    return view;
}

std::vector<std::string> sessionlines(const SessionView& view) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < view.figures.size(); ++i) {
        const Figures& f = view.figures[i];
        // figures[i] belongs to cuts[i], as viewsession builds them.
        out.push_back("Cut " + std::to_string(view.session->cuts[i].number) + " (" + view.session->cuts[i].label() +
                      "): " + bearingtext(f) + "; " + beamwidthtext(f) + "; " + fronttobacktext(f) + "; " +
                      sidelobetext(f));
    }
    for (std::size_t i = 0; i < view.models.size(); ++i) {
        const ModelCut& m = view.models[i];
        std::string line = "Cut " + std::to_string(view.session->cuts[i].number) + " model (" + m.component + "): ";
        // A model cut with a notcompared reason skips its figures but still gets its difference
        // text.
        if (m.notcompared.empty()) {
            line += bearingtext(m.figures) + "; " + beamwidthtext(m.figures) + "; peak gain " + number(m.peakdbi, 2) + " dBi; ";
        }
        out.push_back(line + differencetext(m));
    }
    const std::string directivity = view.partialdirectivity.empty() ? "Directivity " : "Partial directivity (" + view.partialdirectivity + ") ";
    // Without a value, the note alone makes the line, saying why.
    out.push_back(view.directivity ? directivity + number(*view.directivity, 2) + " dBi (" + view.directivitynote + ")"
                                   : view.directivitynote);
    if (view.noise) out.push_back(floorline(*view.noise, view.strongest, "the session's strongest reading"));
    out.insert(out.end(), view.warnings.begin(), view.warnings.end());
    return out;
}

std::string sessioncsv(const Session& s) {
    const double top = strongestvalue(s);
    std::string csv = "angle_deg";
    for (const SessionCut& c : s.cuts) csv += ",cut" + std::to_string(c.number) + "_db";
    csv += "\r\n";
    // Rows follow the first cut's angles alone, so the session needs at least one cut.
    for (const double angle : s.cuts.front().angle) {
        csv += number(angle, 3);
        for (const SessionCut& c : s.cuts) {
            const std::optional<double> v = c.valueat(angle);
            csv += ",";
            // A value of 500 against a top of 1000 gives 20 log10(0.5) = -6.021. Zero gives
            // "-inf", and an angle past the cut's end leaves the cell empty after its comma.
            if (v) csv += *v > 0 ? number(20 * std::log10(*v / top), 3) : "-inf";
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace plpview
