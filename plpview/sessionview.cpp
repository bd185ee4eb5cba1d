#include "plpview/sessionview.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "plpview/svg.h"

namespace plpview {
namespace {

const double pi = std::acos(-1.0);

// A cut's value at an angle, linear between its readings; nothing past its end.
std::optional<double> valueat(const SessionCut& c, double angle) {
    if (angle < c.angle.front() - 1e-9 || angle > c.angle.back() + 1e-9) return std::nullopt;
    const auto hi = std::lower_bound(c.angle.begin(), c.angle.end(), angle);
    if (hi == c.angle.begin()) return c.value.front();
    if (hi == c.angle.end()) return c.value.back();
    const std::size_t k = static_cast<std::size_t>(hi - c.angle.begin());
    const double w = (angle - c.angle[k - 1]) / (c.angle[k] - c.angle[k - 1]);
    return c.value[k - 1] + w * (c.value[k] - c.value[k - 1]);
}

// The power of a whole turn at azimuth a (any angle), linear between readings.
double powerat(const SessionCut& c, double a) {
    a = std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
    const double v = valueat(c, a).value_or(c.value.back());
    return v * v;
}

double strongestvalue(const Session& s) {
    double top = 0;
    for (const SessionCut& c : s.cuts) top = std::max(top, *std::max_element(c.value.begin(), c.value.end()));
    return top;
}

std::string colour(std::size_t i) {
    static const char* const colours[] = {"#c00", "#06c", "#090", "#c60", "#909", "#088", "#660", "#555"};
    return colours[i % 8];
}

}  // namespace

namespace {

// A whole turn at elevation e; a flipped one is read at -e for an antenna symmetric up and down.
struct Ring {
    double e;
    const SessionCut* cut;
};

// The power in the direction (a, e) from rings sorted by elevation, e0 = the first's: linear in
// power between the rings either side, the direction first taken into e0 <= e < e0 + 180 (the
// cut at e + 180 is the cut at e read at 180 - a).
double ringpower(const std::vector<Ring>& rings, double a, double e) {
    const double e0 = rings.front().e;
    while (e < e0 - 1e-9) e += 180, a = 180 - a;
    while (e >= e0 + 180 - 1e-9) e -= 180, a = 180 - a;
    std::size_t k = 0;
    while (k + 2 < rings.size() && rings[k + 1].e < e) ++k;
    const Ring& lo = rings[k];
    const Ring& hi = rings[std::min(k + 1, rings.size() - 1)];
    const double w = hi.e > lo.e ? std::clamp((e - lo.e) / (hi.e - lo.e), 0.0, 1.0) : 0.0;
    return (1 - w) * powerat(*lo.cut, a) + w * powerat(*hi.cut, a);
}

// The power integrated over the sphere on a 1-degree grid.
double spherepower(const std::vector<Ring>& rings) {
    double integral = 0;
    for (int j = 0; j < 180; ++j) {
        const double e = rings.front().e + j + 0.5;
        for (int i = 0; i < 360; ++i) {
            const double a = i + 0.5;
            integral += ringpower(rings, a, e) * std::abs(std::cos(a * pi / 180)) * (pi / 180) * (pi / 180);
        }
    }
    return integral;
}

}  // namespace

Directivity sessiondirectivity(const Session& session, bool mirror) {
    // The whole turns of each polarisation, in the session's order.
    std::vector<std::pair<std::string, std::vector<Ring>>> byp;
    for (const SessionCut& c : session.cuts) {
        if (c.kind != "azimuth" || c.scan() < 359.9) continue;
        auto it = std::find_if(byp.begin(), byp.end(), [&](const auto& p) { return p.first == c.polarisation; });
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
            for (std::size_t i = 0; i < n; ++i) {
                if (rings[i].e > 1e-6) rings.push_back({-rings[i].e, rings[i].cut});
            }
            std::sort(rings.begin(), rings.end(), byelevation);
        }
        const double span = rings.back().e - rings.front().e;
        if (&rings == &byp.front().second) firstspan = span;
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
                double p = r.cut->value[k] * r.cut->value[k];
                for (const auto& other : covering) {
                    if (&other.second != &rings) p += ringpower(other.second, r.cut->angle[k], r.e);
                }
                peak = std::max(peak, p);
            }
        }
        turns += (turns.empty() ? "" : " and ") + std::to_string(rings.size()) + " whole turns" + (both ? " of " + polarisation : "");
    }
    if (!(integral > 0) || !(peak > 0)) {
        d.note = "No directivity: the cuts hold no signal";
        return d;
    }
    d.note = "Directivity from " + turns + (mirror ? " (mirrored up and down)" : "") +
             (both ? ", their powers added and integrated" : ", power integrated") +
             " over the sphere on a 1-degree grid, linear between the cuts" +
             (both ? "" : "; " + d.partial + " only: the total needs both polarisations");
    d.dbi = 10 * std::log10(4 * pi * peak / integral);
    return d;
}

SessionView viewsession(const Session& session, bool mirror, const Model* model, double front) {
    SessionView view;
    view.session = &session;
    for (const SessionCut& c : session.cuts) view.figures.push_back(analyse(c.value, c.scan() >= 359.9 ? 360 : 180));
    const Directivity d = sessiondirectivity(session, mirror);
    view.directivity = d.dbi;
    view.partialdirectivity = d.partial;
    view.directivitynote = d.note;
    if (!model) return view;
    view.model = model;
    view.warnings = frequencynotes(*model, session.mhz());
    for (const SessionCut& c : session.cuts) view.models.push_back(sessionmodelcut(*model, session, c, front));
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
        std::string line = "Cut " + std::to_string(view.session->cuts[i].number) + " model (" + m.component + "): ";
        if (m.notcompared.empty()) {
            line += bearingtext(m.figures) + "; " + beamwidthtext(m.figures) + "; peak gain " + number(m.peakdbi, 2) + " dBi; ";
        }
        out.push_back(line + differencetext(m));
    }
    const std::string directivity = view.partialdirectivity.empty() ? "Directivity " : "Partial directivity (" + view.partialdirectivity + ") ";
    out.push_back(view.directivity ? directivity + number(*view.directivity, 2) + " dBi (" + view.directivitynote + ")"
                                   : view.directivitynote);
    out.insert(out.end(), view.warnings.begin(), view.warnings.end());
    return out;
}

std::string drawsession(const SessionView& view) {
    const Session& s = *view.session;
    const double top = strongestvalue(s);
    std::vector<const SessionCut*> azimuthcuts;
    for (const SessionCut& c : s.cuts) {
        if (c.kind == "azimuth") azimuthcuts.push_back(&c);
    }
    const bool heatmap = azimuthcuts.size() >= 2;
    const std::vector<std::string> lines = sessionlines(view);
    const double cx = 360, cy = 400, radius = 280;
    const double height = 760 + 18 * static_cast<double>(2 * lines.size() + s.cuts.size()) + (heatmap ? 300 : 0);
    auto rof = [&](double db) { return db <= floordb ? 0 : radius * (db - floordb) / -floordb; };
    auto xof = [&](double r, double deg) { return cx + r * std::sin(deg * pi / 180); };
    auto yof = [&](double r, double deg) { return cy - r * std::cos(deg * pi / 180); };
    auto text = [](double x, double y, const std::string& t, const std::string& attrs = "") {
        return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"" + attrs + ">" + escapexml(t) + "</text>\n";
    };
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"" +
                      number(height, 0) + "\" viewBox=\"0 0 720 " + number(height, 0) +
                      "\" font-family=\"sans-serif\" font-size=\"13\">\n<rect width=\"720\" height=\"" + number(height, 0) +
                      "\" fill=\"white\"/>\n";
    const auto name = s.header.find("antenna");
    svg += text(20, 30, name != s.header.end() && !name->second.empty() ? name->second : "(unnamed antenna)",
                " font-size=\"20\" font-weight=\"bold\"");
    svg += "<g id=\"rings\" fill=\"none\" stroke=\"#999\">\n";
    for (const double ring : {0.0, -3.0, -10.0, -20.0, -30.0}) {
        svg += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(rof(ring)) + "\"/>\n";
    }
    svg += "</g>\n";
    for (std::size_t i = 0; i < s.cuts.size(); ++i) {
        const SessionCut& c = s.cuts[i];
        std::string path;
        for (std::size_t j = 0; j < c.value.size(); ++j) {
            const double db = c.value[j] > 0 ? 20 * std::log10(c.value[j] / top) : floordb;
            path += (j == 0 ? "M" : " L") + number(xof(rof(db), c.angle[j]), 2) + "," + number(yof(rof(db), c.angle[j]), 2);
        }
        svg += "<path class=\"cut\" d=\"" + path + "\" fill=\"none\" stroke=\"" + colour(i) + "\" stroke-width=\"1.5\"" +
               (i >= 8 ? " stroke-dasharray=\"6 3\"" : "") + "/>\n";
        if (i < view.models.size() && view.models[i].db.size() == c.value.size()) {
            // The model beside it, dashed, against its own strongest value along the cut.
            std::string model;
            for (std::size_t j = 0; j < c.value.size(); ++j) {
                const double db = view.models[i].db[j];
                model += (j == 0 ? "M" : " L") + number(xof(rof(db), c.angle[j]), 2) + "," + number(yof(rof(db), c.angle[j]), 2);
            }
            svg += "<path class=\"model\" d=\"" + model + "\" fill=\"none\" stroke=\"" + colour(i) +
                   "\" stroke-width=\"1\" stroke-dasharray=\"2 3\"/>\n";
        }
    }
    double y = 720;
    svg += "<g id=\"legend\">\n";
    for (std::size_t i = 0; i < s.cuts.size(); ++i, y += 18) {
        svg += "<line x1=\"20\" y1=\"" + number(y - 4) + "\" x2=\"50\" y2=\"" + number(y - 4) + "\" stroke=\"" + colour(i) +
               "\" stroke-width=\"2\"/>\n" + text(58, y, "Cut " + std::to_string(s.cuts[i].number) + ": " + s.cuts[i].label());
    }
    svg += "</g>\n<g id=\"figures\" font-size=\"11\">\n";
    // The figures in short, a line a cut, and what the console says beyond them, split where long.
    for (std::size_t i = 0; i < view.figures.size(); ++i, y += 18) {
        const Figures& f = view.figures[i];
        std::string line = "Cut " + std::to_string(s.cuts[i].number) + ": bearing " + number(f.bearing) + "\xc2\xb0";
        if (f.beamwidth) line += ", -3 dB width " + number(*f.beamwidth) + "\xc2\xb0";
        if (f.fronttoback && std::isfinite(*f.fronttoback)) line += ", front-to-back " + number(*f.fronttoback) + " dB";
        if (f.sidelobe) line += ", side lobe " + number(*f.sidelobe) + " dB";
        if (i < view.models.size() && view.models[i].notcompared.empty()) {
            line += "; model: difference " + number(view.models[i].rms, 2) + " dB RMS, " + number(view.models[i].largest, 2) +
                    " dB largest";
        }
        svg += text(20, y, line);
    }
    for (std::size_t k = view.figures.size() + view.models.size(); k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const std::size_t cut = line.size() > 100 ? line.find(" (") : std::string::npos;
        svg += text(20, y, line.substr(0, cut));
        y += 18;
        if (cut != std::string::npos) {
            svg += text(32, y, line.substr(cut + 1));
            y += 18;
        }
    }
    svg += "</g>\n";
    if (heatmap) {
        // Level over azimuth (across) and elevation (down, highest first), with its dB scale.
        std::sort(azimuthcuts.begin(), azimuthcuts.end(),
                  [](const SessionCut* a, const SessionCut* b) { return a->meanelevation() > b->meanelevation(); });
        const double x0 = 80, w = 540, y0 = y + 20, h = 220;
        const double rowh = h / static_cast<double>(azimuthcuts.size());
        svg += "<g id=\"heatmap\">\n";
        for (std::size_t r = 0; r < azimuthcuts.size(); ++r) {
            const SessionCut& c = *azimuthcuts[r];
            for (int a = 0; a < 360; a += 5) {
                const std::optional<double> v = valueat(c, a + 2.5);
                if (!v) continue;
                const double db = *v > 0 ? std::max(floordb, 20 * std::log10(*v / top)) : floordb;
                const double t = (db - floordb) / -floordb;  // 0 at the floor, 1 at the strongest
                const int red = static_cast<int>(255 * t), blue = static_cast<int>(255 * (1 - t));
                svg += "<rect x=\"" + number(x0 + w * a / 360.0) + "\" y=\"" + number(y0 + rowh * static_cast<double>(r)) +
                       "\" width=\"" + number(w * 5 / 360.0 + 0.5) + "\" height=\"" + number(rowh + 0.5) + "\" fill=\"rgb(" +
                       std::to_string(red) + ",40," + std::to_string(blue) + ")\"/>\n";
            }
            svg += text(20, y0 + rowh * (static_cast<double>(r) + 0.5) + 4, number(c.meanelevation(), 0) + "\xc2\xb0");
        }
        for (int a = 0; a <= 360; a += 90) svg += text(x0 + w * a / 360.0 - 8, y0 + h + 16, std::to_string(a) + "\xc2\xb0");
        svg += text(x0, y0 + h + 36, "azimuth (degrees) across, elevation down; colour: level in dB against the strongest");
        for (int k = 0; k <= 4; ++k) {
            const double db = floordb + (-floordb) * k / 4.0;
            const int red = static_cast<int>(255 * k / 4.0), blue = 255 - red;
            svg += "<rect x=\"" + number(x0 + 110.0 * k) + "\" y=\"" + number(y0 + h + 46) + "\" width=\"20\" height=\"12\" fill=\"rgb(" +
                   std::to_string(red) + ",40," + std::to_string(blue) + ")\"/>\n" +
                   text(x0 + 110.0 * k + 24, y0 + h + 56, number(db, 0) + " dB");
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

std::string sessioncsv(const Session& s) {
    const double top = strongestvalue(s);
    std::string csv = "angle_deg";
    for (const SessionCut& c : s.cuts) csv += ",cut" + std::to_string(c.number) + "_db";
    csv += "\r\n";
    for (const double angle : s.cuts.front().angle) {
        csv += number(angle, 3);
        for (const SessionCut& c : s.cuts) {
            const std::optional<double> v = valueat(c, angle);
            csv += ",";
            if (v) csv += *v > 0 ? number(20 * std::log10(*v / top), 3) : "-inf";
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace plpview
