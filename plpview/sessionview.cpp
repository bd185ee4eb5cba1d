#include "plpview/sessionview.h"

#include <algorithm>
#include <cmath>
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

std::string colour(std::size_t i) {
    static const char* const colours[] = {"#c00", "#06c", "#090", "#c60", "#909", "#088", "#660", "#555"};
    return colours[i % 8];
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
        view.models.push_back(modelalong(*model, component, directions, c.value, c.scan() >= 359.9 ? 360 : 180));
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
        if (i < view.models.size()) {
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
        if (i < view.models.size()) {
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
                const std::optional<double> v = c.valueat(a + 2.5);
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
            const std::optional<double> v = c.valueat(angle);
            csv += ",";
            if (v) csv += *v > 0 ? number(20 * std::log10(*v / top), 3) : "-inf";
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace plpview
