/*
 * Compares several antenna patterns in one view. compare fills in each Pattern's noise-limited
 * figures, its strongest reading, whether it joins the common scale, and its level and estimated
 * gain against the first file; it also collects notes on what cannot be compared. drawndb,
 * comparisontext, drawcomparison (an SVG page) and comparisoncsv then only read that Comparison,
 * relying on its reference, oncommonscale and noise fields. Every path uses the front pattern, so
 * a comparison needs at least one file. The k-th file takes the k-th entry of styles.
 */
#include "plpview/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "angles/angles.h"
#include "plpview/polarcanvas.h"
#include "plpview/svg.h"
#include "units/scale.h"

namespace plpview {
namespace {

// A level up to 6 dB above the common reference (a file's own strongest beyond the others') is
// drawn outside the outer ring.
constexpr PolarCanvas canvas{380, 420, 280, false, 6};
constexpr double width = 760;

// Colour and dash pattern for each file: told apart in colour and in black and white alike.
struct Style {
    const char* colour;
    const char* dashes;  // empty: solid
};
// One style per position in the comparison; the same index colours a file's trace, legend line,
// table name and noise-band edge.
constexpr Style styles[maxcompared] = {
    {"#c00000", ""},       {"#0050c0", "8 4"},     {"#008000", "2 3"},        {"#8000a0", "10 3 2 3"},
    {"#d07000", "14 4"},   {"#008080", "2 2 8 2"}, {"#505050", "6 2 2 2 2 2"}, {"#a06000", "1 5"},
};

// The sign is always shown with one decimal, so 6.02 prints as "+6.0" and -1.26 as "-1.3".
std::string signednumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.1f", v);
    return buf;
}

// Labels show the file name only, with any directory dropped.
std::string basename(const std::string& file) { return std::filesystem::path(file).filename().string(); }

// The pattern's level in dB at an angle, interpolated between its readings; nothing beyond the
// end of a 180-degree scan.
std::optional<double> levelat(const std::vector<double>& db, double scan, double angle) {
    const std::size_t n = db.size();
    // Fewer than two readings leave no interval to interpolate in.
    if (n < 2) return std::nullopt;
    if (scan >= 360) angle = antscan::wrap360(angle);
    // The 1e-9 slack keeps an angle computed as exactly the scan's end, such as 180, inside the
    // scan.
    if (angle < 0 || angle > scan + 1e-9) return std::nullopt;
    // With 3 readings over 180 degrees, angle 90 gives pos 1, k 1 and w 0, so the middle reading
    // is returned exactly. Angle 180 gives pos 2, clamped to k 1 with w 1, which lands on the last
    // reading.
    const double pos = angle * static_cast<double>(n - 1) / scan;
    const auto k = std::min(static_cast<std::size_t>(pos), n - 2);
    const double w = pos - static_cast<double>(k);
    if (w <= 0) return db[k];
    // An infinite dB level cannot be interpolated (infinity minus infinity is NaN), so the nearer
    // reading is taken instead.
    if (std::isinf(db[k]) || std::isinf(db[k + 1])) return w < 0.5 ? db[k] : db[k + 1];
    return db[k] + w * (db[k + 1] - db[k]);
}

std::string figuresline(const Pattern& p) {
    return basename(p.file) + ": " + bearingtext(p.figures) + "; " + beamwidthtext(p.figures) + "; " +
           fronttobacktext(p.figures) + "; " + sidelobetext(p.figures);
}

}  // namespace

// True when scaleofreadings finds the readings scaled to their own strongest reading; such a
// file's level cannot be set against the others.
bool scaledtoitself(const PlotFile& plot) {
    return antscan::scaleofreadings(plot.readings).strongest;
}

Comparison compare(std::vector<Pattern> patterns, bool common, std::optional<double> referencegain, std::optional<Noise> noise) {
    Comparison c;
    c.common = common;
    c.patterns = std::move(patterns);
    c.noise = noise;
    // The floor goes only into files on the shared scale; a self-scaled file gets a note instead.
    for (Pattern& p : c.patterns) {
        // A file scaled to its own strongest reading does not have the others' scale: the floor
        // given for theirs says nothing of its readings.
        if (noise && !scaledtoitself(p.plot)) setfloor(p.figures, p.plot.readings, *noise);
        if (noise && scaledtoitself(p.plot)) {
            c.notes.push_back(basename(p.file) + " is drawn without the noise floor: a strongest reading of exactly 1000.0 marks a file "
                              "written with NORM 99, whose level in dBm is not known");
        }
        // An empty file counts as strongest 0, which keeps it off the common scale.
        p.strongest = p.plot.readings.empty() ? 0 : *std::max_element(p.plot.readings.begin(), p.plot.readings.end());
        // A positive strongest reading is needed because the logarithms of the ratios below would
        // be undefined at 0.
        p.oncommonscale = common && !scaledtoitself(p.plot) && p.strongest > 0;
        // The reference is the largest strongest reading among comparable files; it stays 0 when
        // there are none.
        if (p.oncommonscale) c.reference = std::max(c.reference, p.strongest);
    }
    // No band, legend or floor line where no file could take the floor.
    if (std::none_of(c.patterns.begin(), c.patterns.end(), [](const Pattern& p) { return p.figures.floor.has_value(); })) {
        // After this, a set noise always means that at least one pattern has a floor;
        // comparisontext dereferences its find_if on that.
        c.noise.reset();
    }
    // Without a common scale there is no level against the first file and no note about scales.
    if (!common) return c;
    std::vector<std::string> alone;
    for (const Pattern& p : c.patterns) {
        if (!p.oncommonscale) alone.push_back(basename(p.file));
    }
    if (!alone.empty()) {
        std::string list;
        for (std::size_t i = 0; i < alone.size(); ++i) list += (i ? ", " : "") + alone[i];
        c.notes.push_back(list + (alone.size() == 1 ? " cannot" : " cannot") +
                          " be compared on one scale: a strongest reading of exactly 1000.0 marks a file written "
                          "with NORM 99, scaled to its own strongest reading, so its level says nothing against the "
                          "others; drawn against its own strongest reading");
    }
    const Pattern& first = c.patterns.front();
    // When the first file is self-scaled nothing can be measured against it, so no file gets
    // againstfirst or a gain.
    if (!first.oncommonscale) {
        if (c.patterns.size() > 1) {
            c.notes.push_back("no file is given against " + basename(first.file) +
                              ", which cannot be compared on one scale");
        }
        return c;
    }
    for (std::size_t i = 1; i < c.patterns.size(); ++i) {
        Pattern& p = c.patterns[i];
        if (!p.oncommonscale) continue;
        // Strongest readings of 300 and 150 give 20·log10(2), about +6.02 dB.
        p.againstfirst = 20 * std::log10(p.strongest / first.strongest);
    }
    // Only reached when the first file is comparable. A reference gain of 2.15 dBi and +6.0 dB
    // give an estimated 8.15 dBi.
    if (referencegain) {
        c.patterns.front().gaindbi = *referencegain;
        for (Pattern& p : c.patterns) {
            if (p.againstfirst) p.gaindbi = *referencegain + *p.againstfirst;
        }
    }
    return c;
}

std::vector<double> drawndb(const Comparison& c, const Pattern& p) {
    std::vector<double> db = todb(p.plot.readings);
    if (p.oncommonscale) {
        // A file with strongest 150 against a reference of 300 is shifted by 20·log10(0.5), about
        // -6.02 dB. A file not on the common scale keeps its own strongest at 0 dB.
        const double shift = 20 * std::log10(p.strongest / c.reference);
        for (double& v : db) v += shift;
    }
    return db;
}

std::vector<std::string> comparisontext(const Comparison& c) {
    std::vector<std::string> lines;
    for (const Pattern& p : c.patterns) lines.push_back(figuresline(p));
    const Pattern& first = c.patterns.front();
    for (const Pattern& p : c.patterns) {
        if (p.againstfirst) {
            lines.push_back(basename(p.file) + ": " + signednumber(*p.againstfirst) + " dB against " + basename(first.file) +
                            (p.gaindbi ? " (estimated gain " + number(*p.gaindbi, 1) + " dBi)" : ""));
        } else if (&p == &first && p.gaindbi) {
            lines.push_back(basename(p.file) + ": the reference, " + number(*p.gaindbi, 2) + " dBi");
        }
    }
    for (const std::string& note : c.notes) lines.push_back(note);
    if (c.noise) {
        // Against the comparable files' strongest reading, or the first file that takes the floor.
        const Pattern& own = *std::find_if(c.patterns.begin(), c.patterns.end(), [](const Pattern& p) { return p.figures.floor.has_value(); });
        // The floor line is measured against the common reference when there is one, otherwise
        // against the first floor-bearing file's own strongest reading.
        const double top = c.common && c.reference > 0 ? c.reference : own.strongest;
        lines.push_back(floorline(*c.noise, top, c.common && c.reference > 0 ? "the strongest comparable reading"
                                                                              : "the strongest reading of " + basename(own.file)));
    }
    return lines;
}

std::string drawcomparison(const Comparison& c) {
    const std::size_t n = c.patterns.size();
    const double tabletop = canvas.cy + canvas.radius + 60;
    // The table header, n file rows and the notes each take 18 units, plus two spare rows. For
    // example, 3 files and 1 note need tabletop + 24 + 54 + 54.
    const double height = tabletop + 24 + 18 * static_cast<double>(n) + 18 * static_cast<double>(c.notes.size() + 2);
    std::string svg = svgpage(width, height);
    // The noise floor drawn at each file's level of it (one band where they agree), the widest first.
    struct Floor {
        double r, db;
        std::size_t file;
    };
    std::vector<Floor> floors;
    for (std::size_t k = 0; k < n && c.noise; ++k) {
        const Pattern& p = c.patterns[k];
        if (!p.figures.floor) continue;
        // Shifted exactly as drawndb shifts the file's readings, so the band sits at the same
        // level as that file's trace.
        const double level = *p.figures.floor + (p.oncommonscale ? 20 * std::log10(p.strongest / c.reference) : 0);
        const double r = canvas.r(level);
        // Floors within 0.01 in radius are drawn once, in the colour of the first file that gave
        // them.
        if (std::none_of(floors.begin(), floors.end(), [&](const Floor& f) { return std::abs(f.r - r) < 0.01; })) floors.push_back({r, level, k});
    }
    // The widest band goes first so the narrower ones are painted over it and stay visible.
    std::sort(floors.begin(), floors.end(), [](const Floor& a, const Floor& b) { return a.r > b.r; });
    for (const Floor& f : floors) {
        // Coloured dashed edges are added only when several distinct bands need telling apart.
        svg += canvas.noiseband(f.db, floors.size() > 1 ? std::string(" stroke=\"") + styles[f.file].colour + "\" stroke-dasharray=\"2 2\"" : "");
    }
    svg += canvas.grid(22, false);
    svg += "<g id=\"traces\" fill=\"none\" stroke-width=\"2\">\n";
    for (std::size_t k = 0; k < n; ++k) {
        const Pattern& p = c.patterns[k];
        const std::vector<double> db = drawndb(c, p);
        auto angle = [&](std::size_t i) { return angleof(i, db.size(), p.plot.scan); };
        // A full scan's path is closed; a 180-degree scan's stays open.
        svg += "<path id=\"trace-" + std::to_string(k + 1) + "\" d=\"" + canvas.path(db, angle, p.plot.scan >= 360) + "\" stroke=\"" +
               styles[k].colour + "\"" + (*styles[k].dashes ? std::string(" stroke-dasharray=\"") + styles[k].dashes + "\"" : "") + "/>\n";
        // The model is drawn only when it has one value per reading, since it shares the trace's
        // angle function.
        if (p.modeldb.size() == db.size()) {
            // Its model, thin and dotted in the same colour, against the model's own strongest value.
            svg += "<path id=\"model-" + std::to_string(k + 1) + "\" d=\"" + canvas.path(p.modeldb, angle, p.plot.scan >= 360) +
                   "\" stroke=\"" + styles[k].colour + "\" stroke-width=\"1\" stroke-dasharray=\"2 3\"/>\n";
        }
    }
    svg += "</g>\n";

    // The legend: each file's line, antenna, polarisation and date.
    svg += "<g id=\"legend\">\n";
    svg += svgtext(20, 28, c.common ? "Patterns on one scale (rings in dB below the strongest comparable reading)"
                                 : "Patterns, each against its own strongest reading",
                " font-size=\"15\" font-weight=\"bold\"");
    for (std::size_t k = 0; k < n; ++k) {
        const Pattern& p = c.patterns[k];
        const double y = 50 + 18 * static_cast<double>(k);
        svg += "<line x1=\"20\" y1=\"" + number(y - 4) + "\" x2=\"60\" y2=\"" + number(y - 4) + "\" stroke=\"" +
               styles[k].colour + "\" stroke-width=\"2\"" +
               (*styles[k].dashes ? std::string(" stroke-dasharray=\"") + styles[k].dashes + "\"" : "") + "/>\n";
        // "(own scale)" appears only when one scale was asked for and this file could not join it.
        svg += svgtext(68, y, basename(p.file) + ": " + (p.plot.name.empty() ? "(unnamed antenna)" : p.plot.name) + ", " +
                               p.plot.polarisation + ", " + p.plot.date + (p.oncommonscale || !c.common ? "" : " (own scale)"));
    }
    if (c.noise) {
        std::string more;
        if (floors.size() > 1) more = " (at each file's level of it: the edge in its colour)";
        else if (floors.empty() || floors.front().r <= 0) more = " (below the diagram's " + number(floordb, 0) + " dB)";
        svg += noiselegend(20, 50 + 18 * static_cast<double>(n), *c.noise, more);
    }
    svg += "</g>\n";

    // The figures of each pattern as a table.
    svg += "<g id=\"table\" font-size=\"12\">\n";
    const double columns[] = {20, 170, 270, 390, 500, 620};
    const char* headings[] = {"File", "Bearing", "-3 dB width", "Front/back", "Side lobe", "Against first"};
    for (int i = 0; i < 6; ++i) svg += svgtext(columns[i], tabletop, headings[i], " font-weight=\"bold\"");
    for (std::size_t k = 0; k < n; ++k) {
        const Pattern& p = c.patterns[k];
        const Figures& f = p.figures;
        const double y = tabletop + 18 * static_cast<double>(k + 1);
        svg += svgtext(columns[0], y, basename(p.file), std::string(" fill=\"") + styles[k].colour + "\"");
        svg += svgtext(columns[1], y, number(f.bearing) + "\xc2\xb0");
        // A width measured at the floor is not a real -3 dB width, so "-" is shown.
        svg += svgtext(columns[2], y, f.beamwidth && !widthatfloor(f) ? number(*f.beamwidth) + "\xc2\xb0" : "-");
        if (backatfloor(f)) {
            // The back lobe lies in the floor, so the front/back ratio is shown as at least the
            // floor's depth.
            svg += svgtext(columns[3], y, "> " + number(-*f.floor) + " dB");
        } else {
            // An infinite front/back ratio is shown as "-".
            svg += svgtext(columns[3], y, f.fronttoback && !std::isinf(*f.fronttoback) ? number(*f.fronttoback) + " dB" : "-");
        }
        if (sidelobeatfloor(f)) {
            svg += svgtext(columns[4], y, "< " + number(*f.floor) + " dB");
        } else {
            svg += svgtext(columns[4], y, f.sidelobe ? number(*f.sidelobe) + " dB" : "none");
        }
        // Only the first file on the common scale is labelled the reference; an againstfirst value
        // replaces the "-", and a gain is appended to either.
        std::string against = k == 0 && c.common && p.oncommonscale ? "reference" : "-";
        if (p.againstfirst) against = signednumber(*p.againstfirst) + " dB";
        if (p.gaindbi) against += " (" + number(*p.gaindbi) + " dBi)";
        svg += svgtext(columns[5], y, against);
    }
    svg += "</g>\n<g id=\"notes\" fill=\"#666\" font-size=\"11\">\n";
    // The notes start two rows below the last table row, matching the two spare rows counted in
    // the page height.
    double y = tabletop + 18 * static_cast<double>(n + 2);
    for (const std::string& note : c.notes) {
        svg += svgtext(20, y, note);
        y += 18;
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

std::string comparisoncsv(const Comparison& c) {
    std::string csv = "angle_deg";
    for (const Pattern& p : c.patterns) csv += "," + basename(p.file);
    csv += "\r\n";
    std::vector<std::vector<double>> db;
    for (const Pattern& p : c.patterns) db.push_back(drawndb(c, p));
    const Pattern& first = c.patterns.front();
    // The rows follow the first file's readings. Its column uses them directly, and every other
    // file is interpolated at those angles.
    const std::size_t rows = first.plot.readings.size();
    for (std::size_t i = 0; i < rows; ++i) {
        const double angle = angleof(i, rows, first.plot.scan);
        csv += number(angle, 3);
        for (std::size_t k = 0; k < c.patterns.size(); ++k) {
            const std::optional<double> v =
                k == 0 ? std::optional<double>(db[0][i]) : levelat(db[k], c.patterns[k].plot.scan, angle);
            csv += ",";
            // A missing value (past the end of a half scan) leaves an empty cell, and an infinite
            // level is written as "-inf".
            if (v) csv += std::isinf(*v) ? "-inf" : number(*v, 3);
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace plpview
