/*
 * Builds the SVG picture of a session from a SessionView, top to bottom, with a running y so each
 * block starts below the last. The page's height is known only at the end, so svgpage() is
 * prepended last. The order is: title and wrapped summary, the overview diagram of the azimuth
 * cuts with its legend, a grid of small diagrams per cut with their figures, and the figures'
 * lines. Between the small diagrams and the figures comes a heat map interpolated between azimuth
 * cuts, drawn when there are at least two of one polarisation. Every level goes through levels(),
 * modellevels() or levelat() against one shared top, so all diagrams share a scale.
 */
#include "plpview/sessionpicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "angles/angles.h"
#include "plpview/noise.h"
#include "plpview/polarcanvas.h"
#include "plpview/svg.h"

namespace plpview {
namespace {

const double pi = std::acos(-1.0);
constexpr double width = 900;     // the picture's width in pixels
constexpr double margin = 20;
constexpr double lineheight = 15;  // of the 11-pixel text
// wrap() turns the usable width into characters with this: (900 - 40) / 6.2 gives lines of 138
// characters.
constexpr double charwidth = 6.2;  // the widest average of 11-pixel sans-serif text

// Ten colours told apart by most eyes, then the same again in other dashes: 20 cuts all differ.
std::string colour(std::size_t i) {
    static const char* const colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                          "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};
    // The colour repeats every 10 cuts while dashes() moves on every 10, so cuts i and i + 10
    // differ by dash; from 40 cuts on, both repeat.
    return colours[i % 10];
}

std::string dashes(std::size_t i) {
    static const char* const dash[] = {"", " stroke-dasharray=\"9 4\"", " stroke-dasharray=\"2 3\"", " stroke-dasharray=\"9 3 2 3\""};
    return dash[(i / 10) % 4];
}

// Text split at spaces into lines of at most `chars` characters.
std::vector<std::string> wrap(const std::string& line, std::size_t chars) {
    std::vector<std::string> out;
    std::string rest = line;
    while (rest.size() > chars) {
        // The cut goes at the last space at or before `chars`, so a line never exceeds `chars`.
        // With no space, or only one at the very start, the line is cut hard at `chars`; a cut at
        // 0 would push empty lines forever.
        std::size_t cut = rest.rfind(' ', chars);
        if (cut == std::string::npos || cut == 0) cut = chars;
        out.push_back(rest.substr(0, cut));
        // The space at the cut is dropped, and each continuation is indented by two spaces.
        rest = "  " + rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(rest);
    return out;
}

// A trace through levels (dB) at angles on one of the diagrams; open where it does not come round.
std::string trace(const PolarCanvas& p, const std::vector<double>& db, const std::vector<double>& angle, const std::string& attrs) {
    // Never closed, so a half-turn cut is not joined across the diagram by a chord.
    return "<path d=\"" + p.path(db, [&](std::size_t j) { return angle[j]; }, false) + "\" fill=\"none\"" + attrs + "/>\n";
}

std::vector<double> levels(const std::vector<double>& values, double top) {
    std::vector<double> db;
    // Amplitude dB: 20 log10(v / top), so with top 2 a value of 1 gives about -6.02 dB. Zero,
    // negative and sub-floor values are pinned one below the floor, which r() puts at the centre.
    for (const double v : values) db.push_back(v > 0 ? std::max(floordb - 1, 20 * std::log10(v / top)) : floordb - 1);
    return db;
}

// The model along cut i on the model's own common scale, where there is a model.
std::vector<double> modellevels(const SessionView& view, std::size_t i) {
    // top is the largest of the per-cut model peaks. Adding modeltopdbi[i] - top shifts cut i's
    // levels, so a cut whose peak is 3 dB below the strongest is drawn 3 dB lower. The result is
    // pinned one below the floor like levels().
    const double top = *std::max_element(view.modeltopdbi.begin(), view.modeltopdbi.end());
    std::vector<double> db;
    for (const double x : view.models[i].db) db.push_back(std::max(floordb - 1, x + view.modeltopdbi[i] - top));
    return db;
}

// A colour of the heat map for a level from the floor (0) to the strongest (1): dark blue to yellow.
std::string heat(double t) {
    static const double stops[][3] = {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    // t is scaled to 0..4 and blended between stops k and k + 1. k is capped at 3, so t = 1 gives
    // w = 1 and exactly the last stop; t = 0.5 gives k 2, w 0, the middle stop.
    t = std::clamp(t, 0.0, 1.0) * 4;
    const auto k = std::min(static_cast<std::size_t>(t), std::size_t{3});
    const double w = t - static_cast<double>(k);
    char buf[16];
    // Each blended channel stays within 0..255 and is truncated to an int, so %02x writes two hex
    // digits per channel.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(stops[k][0] + w * (stops[k + 1][0] - stops[k][0])),
                  static_cast<int>(stops[k][1] + w * (stops[k + 1][1] - stops[k][1])),
                  static_cast<int>(stops[k][2] + w * (stops[k + 1][2] - stops[k][2])));
    return buf;
}

// The level (dB against `top`) in the antenna's direction at bearing b (clockwise seen from above)
// and elevation el, from the whole turns at the elevations given, linear in dB between the two
// either side; nothing where none covers it. The turn at elevation e reads (cos e cos a, sin a,
// -sin e cos a), which is also the turn at e + 180 read at 180 - a.
struct Ring {
    // The cut's mean elevation; the rings are sorted by it before levelat() brackets a direction
    // between neighbours.
    double elevation;
    // Points into the session's cuts, so the session must outlive the rings.
    const SessionCut* cut;
};

std::optional<double> levelat(const std::vector<Ring>& rings, bool mirror, double top, double b, double el) {
    // The direction as a unit vector: x along the boresight, y to the left (the bearing turns
    // clockwise, hence the negated sine), z up.
    const double x = std::cos(el * pi / 180) * std::cos(b * pi / 180), y = -std::cos(el * pi / 180) * std::sin(b * pi / 180),
                 z = std::sin(el * pi / 180);
    // a0 is the angle along a turn, from the sideways part; the clamp keeps rounding from pushing
    // y just past 1 in size, where asin fails.
    const double a0 = std::asin(std::clamp(y, -1.0, 1.0)) * 180 / pi;
    // With mirror, the direction reflected through the horizontal plane is tried as well, so a
    // ring above the horizon can give a level below it.
    for (const double zz : mirror ? std::vector<double>{z, -z} : std::vector<double>{z}) {
        // e0 is the elevation of the turn through the direction, from the (cos e cos a, sin a,
        // -sin e cos a) form. The two other pairs read the same point on the turn 180 degrees
        // round, so rings listed beyond -180..180 can still bracket it.
        const double e0 = std::atan2(-zz, x) * 180 / pi;
        for (const auto& [e, a] : {std::pair{e0, a0}, std::pair{e0 - 180, 180 - a0}, std::pair{e0 + 180, 180 - a0}}) {
            for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
                const double lo = rings[k].elevation, hi = rings[k + 1].elevation;
                // Half a degree of slack lets a direction just beyond the outermost rings use
                // them.
                if (e < lo - 0.5 || e > hi + 0.5) continue;
                const double at = antscan::wrap360(a);
                const std::optional<double> v0 = rings[k].cut->valueat(at), v1 = rings[k + 1].cut->valueat(at);
                // A ring whose angles do not reach this one gives nothing here, so the next
                // bracket or reading is tried.
                if (!v0 || !v1) continue;
                // Weight along elevation, clamped for the slack; two rings at one elevation take
                // the lower ring alone.
                const double w = hi > lo ? std::clamp((e - lo) / (hi - lo), 0.0, 1.0) : 0;
                auto db = [&](double v) { return v > 0 ? std::max(floordb, 20 * std::log10(v / top)) : floordb; };
                // Interpolation is linear in dB. Rings at 0 and 10 degrees reading -6 and -12 dB
                // give -9 dB at 5 degrees. Levels are held at floordb here, not one below as in
                // levels().
                return (1 - w) * db(*v0) + w * db(*v1);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string drawsession(const SessionView& view) {
    const Session& s = *view.session;
    double top = 0;
    // top starts at 0, so if every value is 0 it stays 0; levels() then pins everything below the
    // floor and the band is skipped.
    for (const SessionCut& c : s.cuts) top = std::max(top, *std::max_element(c.value.begin(), c.value.end()));
    const bool model = !view.models.empty();
    // The noise floor against the session's strongest value, drawn in every diagram.
    const bool band = view.noise && top > 0;
    // The floor in dB against the same top as the traces; a ratio of 0.01 gives -40 dB.
    const double noisedb = band ? 20 * std::log10(view.noise->value / top) : 0;
    std::string body;
    double y = 30;
    // A missing or empty antenna entry gives the placeholder title.
    const auto name = s.header.find("antenna");
    body += svgtext(margin, y, name != s.header.end() && !name->second.empty() ? name->second : "(unnamed antenna)",
                 " font-size=\"20\" font-weight=\"bold\"");
    y += 20;
    std::string about = std::to_string(s.cuts.size()) + (s.cuts.size() == 1 ? " cut" : " cuts");
    if (const std::optional<double> mhz = s.mhz()) about += " at " + number(*mhz, 3) + " MHz";
    if (const auto date = s.header.find("date"); date != s.header.end()) about += ", " + date->second;
    about += "; levels in dB against the session's strongest value";
    if (model) about += ", the model's against its strongest gain along the cuts";
    for (const std::string& part : wrap(about, static_cast<std::size_t>((width - 2 * margin) / charwidth))) {
        body += svgtext(margin, y, part, " font-size=\"11\"");
        y += lineheight;
    }

    // The overview: the azimuth cuts on one diagram, the legend beside it.
    const PolarCanvas overview{margin + 230, y + 250, 210, false};
    body += "<g id=\"overview\">\n";
    if (band) body += overview.noiseband(noisedb);
    body += overview.lightgrid(true);
    for (std::size_t i = 0; i < s.cuts.size(); ++i) {
        const SessionCut& c = s.cuts[i];
        if (c.kind != "azimuth") continue;
        body += trace(overview, levels(c.value, top), c.angle, " class=\"cut\" stroke=\"" + colour(i) + "\" stroke-width=\"1.6\"" + dashes(i));
    }
    body += "</g>\n<g id=\"legend\" font-size=\"12\">\n";
    double ly = y + 30;
    body += svgtext(520, ly, "The cuts; the azimuth ones drawn here", " font-weight=\"bold\"");
    // start() having a value, from the header or worked out from a rotated azimuth cut, decides
    // which reference the note names for 0 degrees.
    body += svgtext(520, ly + 16, s.start() ? "(0\xc2\xb0 at START, clockwise seen from above)" : "(0\xc2\xb0 at the first reading, clockwise seen from above)",
                 " font-size=\"11\"");
    ly += 16;
    // The legend rows begin 38 below its title: 16 for the note and 22 of gap.
    ly += 22;
    // Every cut gets a legend row 19 pixels below the last, even vertical ones absent from the
    // overview.
    for (std::size_t i = 0; i < s.cuts.size(); ++i, ly += 19) {
        body += "<line x1=\"520\" y1=\"" + number(ly - 4) + "\" x2=\"560\" y2=\"" + number(ly - 4) + "\" stroke=\"" + colour(i) +
                "\" stroke-width=\"2.5\"" + dashes(i) + "/>\n" + svgtext(568, ly, "Cut " + std::to_string(s.cuts[i].number) + ": " + s.cuts[i].label());
    }
    if (model) {
        body += "<line x1=\"520\" y1=\"" + number(ly - 4) + "\" x2=\"560\" y2=\"" + number(ly - 4) +
                "\" stroke=\"#222\" stroke-width=\"1.2\" stroke-dasharray=\"3 3\"/>\n" +
                svgtext(568, ly, "the model, in the cut's own diagram below");
        ly += 19;
    }
    body += "</g>\n";
    if (band) {
        // r(noisedb) is 0 when the floor is below the diagram's, so no band showed; the legend
        // says so instead.
        body += noiselegend(520, ly, *view.noise, overview.r(noisedb) > 0 ? "" : " (below the diagrams' " + number(floordb, 0) + " dB)");
        ly += 19;
    }
    // The next block starts below whichever ends lower: the overview (centre 250 down, radius 210,
    // then 30) or the legend.
    y = std::max(y + 250 + 210 + 30, ly);

    // A small diagram per cut, three to a row.
    const double cell = (width - 2 * margin) / 3, small = 100;
    // Its title, the angle labels and the diagram, the figures' lines under it.
    const double cellheight = 22 + 14 + 2 * small + 14 + (model ? 4 : 3) * lineheight + 6;
    body += "<g id=\"cuts\">\n";
    for (std::size_t i = 0; i < s.cuts.size(); ++i) {
        const SessionCut& c = s.cuts[i];
        // Three cells per row, so index 4 sits in column 1 of row 1.
        const double x0 = margin + cell * static_cast<double>(i % 3), y0 = y + cellheight * static_cast<double>(i / 3);
        const bool vertical = c.kind == "vertical";
        // The centre lies 22 + 14 + 100 below the cell's top, leaving 36 above the diagram for the
        // title and the top angle label.
        const PolarCanvas p{x0 + cell / 2, y0 + 22 + 14 + small, small, vertical};
        body += "<g class=\"small\">\n" + svgtext(x0 + 4, y0 + 14, "Cut " + std::to_string(c.number) + ": " + c.label(), " font-weight=\"bold\"");
        if (band) body += p.noiseband(noisedb);
        body += p.lightgrid(false);
        // A vertical cut is drawn at verticalangles(), and the same angles place its model and its
        // peak.
        const std::vector<double> angle = vertical ? verticalangles(s, c) : c.angle;
        body += trace(p, levels(c.value, top), angle, " stroke=\"" + colour(i) + "\" stroke-width=\"1.6\"" + dashes(i));
        // A model that is not compared along this cut (null there, or without phases) is not drawn.
        const bool compared = i < view.models.size() && view.models[i].notcompared.empty() &&
                              view.models[i].db.size() == c.value.size();
        if (compared) {
            body += trace(p, modellevels(view, i), angle, " class=\"model\" stroke=\"#222\" stroke-width=\"1.2\" stroke-dasharray=\"3 3\"");
        }
        const Figures& f = view.figures[i];
        // A vertical cut's strongest reading by its vertical angle, as drawn.
        const double strongestat = vertical ? antscan::wrap360(angle[f.peak]) : f.bearing;
        std::vector<std::string> lines{std::string(vertical ? "peak at vertical " : "peak at ") + number(strongestat) + "\xc2\xb0" +
                                       (f.beamwidth && !widthatfloor(f) ? ", -3 dB width " + number(*f.beamwidth) + "\xc2\xb0" : std::string())};
        std::string more;
        // When the back is at the floor, only a bound is known, so the text says more than the
        // floor's depth.
        if (backatfloor(f)) {
            more = "front-to-back > " + number(-*f.floor) + " dB";
        } else if (f.fronttoback && std::isfinite(*f.fronttoback)) {
            more = "front-to-back " + number(*f.fronttoback) + " dB";
        }
        if (sidelobeatfloor(f)) {
            more += (more.empty() ? "" : ", ") + std::string("side lobe < ") + number(*f.floor) + " dB";
        } else if (f.sidelobe) {
            more += (more.empty() ? "" : ", ") + std::string("side lobe ") + number(*f.sidelobe) + " dB";
        }
        // Pushed even when empty, so the model's line keeps the same place in every cell.
        lines.push_back(more);
        if (compared) {
            const ModelCut& m = view.models[i];
            // With angles near the floor and none left to compare, there is no RMS or largest to
            // show.
            if (m.nearfloor && !m.compared) {
                lines.push_back("model: not compared (the cut within 6 dB of the noise floor)");
            } else {
                // When some angles were near the floor, the count is added, e.g. "(30 of 36
                // angles)".
                lines.push_back("model: " + number(m.rms, 2) + " dB RMS, " + number(m.largest, 2) + " dB largest" +
                                (m.nearfloor ? " (" + std::to_string(m.compared) + " of " + std::to_string(m.compared + m.nearfloor) + " angles)" : ""));
            }
        }
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // The first line sits one lineheight below the 14 under the diagram's bottom (p.cy +
            // small).
            body += svgtext(x0 + 4, p.cy + small + 14 + lineheight * static_cast<double>(k + 1), lines[k], " font-size=\"11\"");
        }
        body += "</g>\n";
    }
    body += "</g>\n";
    // (n + 2) / 3 rounds the rows up: 7 cuts take 3 rows.
    y += cellheight * static_cast<double>((s.cuts.size() + 2) / 3);

    // The heat map in the antenna's own frame, of the strongest polarisation's azimuth cuts.
    std::vector<Ring> rings;
    std::string polarisation;
    double strongest = -1;
    // The heat map's polarisation is that of the azimuth cut holding the largest single value; on
    // a tie the first such cut wins.
    for (const SessionCut& c : s.cuts) {
        const double v = *std::max_element(c.value.begin(), c.value.end());
        if (c.kind == "azimuth" && v > strongest) {
            strongest = v;
            polarisation = c.polarisation;
        }
    }
    for (const SessionCut& c : s.cuts) {
        // Each ring stands at its cut's mean elevation, which is 0 for a cut without rotator
        // readings.
        if (c.kind == "azimuth" && c.polarisation == polarisation) rings.push_back({c.meanelevation(), &c});
    }
    // levelat() brackets a direction between neighbouring rings, so they must rise in elevation.
    std::sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) { return a.elevation < b.elevation; });
    // Interpolating needs two rings; with fewer the heat map is left out.
    if (rings.size() >= 2) {
        // Across is 780 pixels for 360 degrees and up 390 for 180, so each 5-degree cell is about
        // 10.8 pixels square.
        const double x0 = margin + 60, w = width - 2 * margin - 80, h = w / 2, y0 = y + 30, step = 5;
        body += "<g id=\"heatmap\">\n" + svgtext(margin, y + 12,
                                             "Level in the antenna's own frame" +
                                                 (polarisation.empty() ? std::string() : " (polarisation " + polarisation + ")") +
                                                 ", from the azimuth cuts; grey: not measured" + (view.mirror ? " (mirrored up and down)" : ""),
                                             " font-weight=\"bold\"");
        // Rows are sampled at their centres, from 87.5 down to -87.5: 36 rows.
        for (double el = 90 - step / 2; el > -90; el -= step) {
            std::string run;
            double runfrom = 0;
            // Neighbouring cells of one colour merge into a single rect from runfrom to `to`. The
            // 0.4 added to each size overlaps neighbours so no gap shows between them.
            auto flush = [&](double to) {
                if (run.empty()) return;
                body += "<rect x=\"" + number(x0 + w * (runfrom + 180) / 360, 2) + "\" y=\"" + number(y0 + h * (90 - el - step / 2) / 180, 2) +
                        "\" width=\"" + number(w * (to - runfrom) / 360 + 0.4, 2) + "\" height=\"" + number(h * step / 180 + 0.4, 2) +
                        "\" fill=\"" + run + "\"/>\n";
            };
            for (double b = -180; b < 180; b += step) {
                // Each cell is read at its centre bearing.
                const std::optional<double> db = levelat(rings, view.mirror, top, b + step / 2, el);
                // Levels are rounded to 2 dB steps before colouring: a level 27 dB above the floor
                // rounds to 28 and is coloured at 28 / -floordb. Directions no ring covers are
                // grey.
                const std::string fill = db ? heat(std::round((*db - floordb) / 2) * 2 / -floordb) : "#ddd";
                if (fill != run) {
                    flush(b);
                    run = fill;
                    runfrom = b;
                }
            }
            // Closes the row's last run at the right edge.
            flush(180);
        }
        body += "<g font-size=\"11\" fill=\"#333\" text-anchor=\"middle\">\n";
        for (int b = -180; b <= 180; b += 45) body += svgtext(x0 + w * (b + 180) / 360.0, y0 + h + 14, std::to_string(b) + "\xc2\xb0");
        body += svgtext(x0 + w / 2, y0 + h + 30, "bearing from the boresight, clockwise seen from above (right of the antenna positive)");
        for (int el = -90; el <= 90; el += 30) body += svgtext(x0 - 22, y0 + h * (90 - el) / 180.0 + 4, std::to_string(el) + "\xc2\xb0");
        body += "<text transform=\"translate(" + number(margin + 6) + "," + number(y0 + h / 2) +
                ") rotate(-90)\">elevation above the antenna's horizontal plane</text>\n</g>\n";
        const double sy = y0 + h + 42;
        for (int k = 0; k <= 4; ++k) {
            // Five swatches from the floor (k 0) to 0 dB (k 4). The labels use integer arithmetic,
            // so floordb * (4 - k) / 4 truncates toward zero.
            body += "<rect x=\"" + number(x0 + 120.0 * k) + "\" y=\"" + number(sy) + "\" width=\"24\" height=\"12\" fill=\"" + heat(k / 4.0) +
                    "\"/>\n" + svgtext(x0 + 120.0 * k + 28, sy + 10, std::to_string(static_cast<int>(floordb) * (4 - k) / 4) + " dB", " font-size=\"11\"");
        }
        body += "</g>\n";
        y = sy + 12 + 10;
    }

    // The figures, as the console gives them, each line fitted to the width.
    body += "<g id=\"figures\">\n";
    y += 8;
    for (const std::string& line : sessionlines(view)) {
        // Each console line is wrapped to the same 138 characters, and y advances before each part
        // so it ends on the last baseline.
        for (const std::string& part : wrap(line, static_cast<std::size_t>((width - 2 * margin) / charwidth))) {
            y += lineheight;
            body += svgtext(margin, y, part, " font-size=\"11\"");
        }
    }
    body += "</g>\n";
    body += "</svg>\n";
    // The page is 12 taller than the last baseline, and its opening is prepended now that the
    // height is known.
    return svgpage(width, y + 12) + body;
}

}  // namespace plpview
