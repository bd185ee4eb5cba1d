#include "plpview/sessionview.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "plpview/svg.h"

namespace plpview {
namespace {

const double pi = std::acos(-1.0);

// The power of a whole turn at azimuth a (any angle), linear between readings.
double powerat(const SessionCut& c, double a) {
    a = std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
    const double v = c.valueat(a).value_or(c.value.back());
    return v * v;
}

double strongestvalue(const Session& s) {
    double top = 0;
    for (const SessionCut& c : s.cuts) top = std::max(top, *std::max_element(c.value.begin(), c.value.end()));
    return top;
}

}  // namespace

std::optional<double> sessiondirectivity(const Session& session, bool mirror, std::string& note) {
    struct Ring {
        double e;
        const SessionCut* cut;
        bool flipped;  // read at -e for an antenna symmetric up and down
    };
    std::vector<Ring> rings;
    const std::string polarisation = session.cuts.front().polarisation;
    for (const SessionCut& c : session.cuts) {
        if (c.kind == "azimuth" && c.polarisation == polarisation && c.scan() >= 359.9) {
            rings.push_back({c.meanelevation(), &c, false});
        }
    }
    std::sort(rings.begin(), rings.end(), [](const Ring& x, const Ring& y) { return x.e < y.e; });
    if (mirror) {
        const std::size_t n = rings.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (rings[i].e > 1e-6) rings.push_back({-rings[i].e, rings[i].cut, true});
        }
        std::sort(rings.begin(), rings.end(), [](const Ring& x, const Ring& y) { return x.e < y.e; });
    }
    const double span = rings.empty() ? 0 : rings.back().e - rings.front().e;
    if (rings.size() < 2 || span < 180 - 0.5) {
        note = "No directivity: the whole turns' elevations span " + number(span, 1) +
               " degrees; the sphere needs 180 (or 90 with --mirror for an antenna symmetric up and down)";
        return std::nullopt;
    }
    // The power in the direction of azimuth a on the ring at elevation e (e0 <= e < e0 + 180):
    // linear in power between the rings either side.
    auto ringpower = [&](const Ring& r, double a) {
        return powerat(*r.cut, a);  // a flipped ring reads the same azimuth at the mirrored elevation
    };
    const double e0 = rings.front().e;
    double integral = 0, peak = 0;
    for (int j = 0; j < 180; ++j) {
        const double e = e0 + j + 0.5;
        std::size_t k = 0;
        while (k + 2 < rings.size() && rings[k + 1].e < e) ++k;
        const Ring& lo = rings[k];
        const Ring& hi = rings[std::min(k + 1, rings.size() - 1)];
        const double w = hi.e > lo.e ? std::clamp((e - lo.e) / (hi.e - lo.e), 0.0, 1.0) : 0.0;
        for (int i = 0; i < 360; ++i) {
            const double a = i + 0.5;
            const double p = (1 - w) * ringpower(lo, a) + w * ringpower(hi, a);
            integral += p * std::abs(std::cos(a * pi / 180)) * (pi / 180) * (pi / 180);
        }
    }
    for (const Ring& r : rings) {
        for (const double v : r.cut->value) peak = std::max(peak, v * v);
    }
    if (!(integral > 0) || !(peak > 0)) {
        note = "No directivity: the cuts hold no signal";
        return std::nullopt;
    }
    note = "Directivity from " + std::to_string(rings.size()) + " whole turns" + (mirror ? " (mirrored up and down)" : "") +
           ", power integrated over the sphere on a 1-degree grid, linear between the cuts";
    return 10 * std::log10(4 * pi * peak / integral);
}

SessionView viewsession(const Session& session, bool mirror, const Model* model, double front) {
    SessionView view;
    view.session = &session;
    view.mirror = mirror;
    for (const SessionCut& c : session.cuts) view.figures.push_back(analyse(c.value, c.scan() >= 359.9 ? 360 : 180, session.file + ", " + c.name()));
    view.directivity = sessiondirectivity(session, mirror, view.directivitynote);
    if (!model) return view;
    view.model = model;
    if (const std::optional<double> mhz = session.mhz(); mhz && model->mhz && std::abs(*model->mhz - *mhz) > 1e-3 * *mhz) {
        view.warnings.push_back("The model is at " + number(*model->mhz, 3) + " MHz, the measurement at " + number(*mhz, 3) + " MHz");
    }
    // START, where the azimuth cuts' angle 0 lies: a vertical cut stands there.
    double start = 0;
    for (const SessionCut& c : session.cuts) {
        if (c.kind == "azimuth") {
            start = c.azimuth.front() - c.angle.front();
            break;
        }
    }
    std::map<Component, ModelRows> tables;  // each component arranged for reading once
    for (const SessionCut& c : session.cuts) {
        std::vector<Direction> directions;
        for (std::size_t i = 0; i < c.value.size(); ++i) {
            const double a = c.kind == "azimuth" ? c.angle[i] : std::remainder(c.azimuth[i] - start, 360.0);
            directions.push_back(modeldirection(a, c.elevation[i], front));
        }
        const Component component = model->majorminor  ? Component::total
                                    : c.polarisation == "H" ? Component::horizontal
                                    : c.polarisation == "V" ? Component::vertical
                                                            : Component::total;
        try {
            view.models.push_back(modelalong(*model, component, directions, c.value, c.scan() >= 359.9 ? 360 : 180));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(session.file + ", " + c.name() + ": " + e.what());
        }
        const std::vector<double>& db = view.models.back().db;
        const auto top = static_cast<std::size_t>(std::max_element(db.begin(), db.end()) - db.begin());
        auto rows = tables.find(component);
        if (rows == tables.end()) rows = tables.emplace(component, modelrows(*model, component)).first;
        view.modeltopdbi.push_back(modelgain(rows->second, directions[top].theta, directions[top].phi).value_or(0));
    }
    return view;
}

std::vector<std::string> sessionlines(const SessionView& view) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < view.figures.size(); ++i) {
        const Figures& f = view.figures[i];
        out.push_back("Cut " + std::to_string(view.session->cuts[i].number) + " (" + view.session->cuts[i].label() +
                      "): " + bearingtext(f) + "; " + beamwidthtext(f) + "; " + fronttobacktext(f) + "; " +
                      sidelobetext(f));
    }
    for (std::size_t i = 0; i < view.models.size(); ++i) {
        const ModelCut& m = view.models[i];
        out.push_back("Cut " + std::to_string(view.session->cuts[i].number) + " model (" +
                      componentname(*view.model, m.component) + "): " + bearingtext(m.figures) + "; " +
                      beamwidthtext(m.figures) + "; peak gain " + number(m.peakdbi, 2) + " dBi; difference " +
                      number(m.rms, 2) + " dB RMS, " + number(m.largest, 2) + " dB largest");
    }
    out.push_back(view.directivity ? "Directivity " + number(*view.directivity, 2) + " dBi (" + view.directivitynote + ")"
                                   : view.directivitynote);
    out.insert(out.end(), view.warnings.begin(), view.warnings.end());
    return out;
}

std::string sessioncsv(const Session& s) {
    const double top = strongestvalue(s);
    std::string csv = "angle_deg";
    for (const SessionCut& c : s.cuts) csv += ",cut" + std::to_string(c.number) + "_db";
    csv += "\r\n";
    for (const double angle : s.cuts.front().angle) {
        csv += number(angle, 3);
        for (const SessionCut& c : s.cuts) {
            const std::optional<double> v = c.valueat(angle);
            csv += ",";
            if (v) csv += *v > 0 ? number(20 * std::log10(*v / top), 3) : "-inf";
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace plpview
