/*
 * Draws a plot file's polar diagram as SVG, writes its CSV, and turns a cut's Figures into
 * sentences, choosing a noise-floor bound over a measured value where the floor limits it. number
 * and escapexml format numbers and text for the page. drawsvg paints in order (noise band, grid,
 * trace, model trace, bearing line, legend, text), so later elements lie on top. traceindices
 * thins a long series of levels to each run's extremes.
 */
#include "plpview/svg.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <string>

#include "plpview/noise.h"
#include "plpview/polarcanvas.h"

namespace plpview {

std::string number(double v, int decimals) {
    char buf[64];
    // %.*f takes the decimals as an argument, e.g. 12.3456 with 2 gives "12.35".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string escapexml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Control characters other than tab, line ends included, become spaces. Bytes from
            // 0x80 up pass unchanged, since the cast makes them large.
            default:
                // Control characters are not allowed in XML text.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') out += ' ';
                else out += c;
        }
    }
    return out;
}

namespace {

// 0° at the top, angles clockwise; the radius grows from the floor (centre) to 0 dB (outer ring).
constexpr PolarCanvas canvas{360, 400, 280};

}  // namespace

std::vector<std::size_t> traceindices(const std::vector<double>& levels, std::size_t most) {
    const std::size_t n = levels.size();
    std::vector<std::size_t> out;
    // Few enough levels are kept whole.
    if (n <= most) {
        for (std::size_t i = 0; i < n; ++i) out.push_back(i);
        return out;
    }
    // Otherwise most/2 runs each keep their lowest and highest index in index order, so peaks and
    // dips survive; with n = 10 and most = 4, the runs are [0,5) and [5,10).
    const std::size_t runs = most / 2;
    for (std::size_t r = 0; r < runs; ++r) {
        // r * n / runs spreads the remainder, so runs differ in length by at most one and together
        // cover 0..n-1.
        const std::size_t from = r * n / runs, to = (r + 1) * n / runs;
        std::size_t low = from, high = from;
        for (std::size_t i = from; i < to; ++i) {
            if (levels[i] < levels[low]) low = i;
            if (levels[i] > levels[high]) high = i;
        }
        out.push_back(std::min(low, high));
        // A flat run keeps one index.
        if (high != low) out.push_back(std::max(low, high));
    }
    // The last index is kept so the trace reaches the end, so the result may hold most + 1
    // indices.
    if (out.back() != n - 1) out.push_back(n - 1);
    return out;
}

std::string bearingtext(const Figures& f) { return "Strongest reading at " + number(f.bearing) + " degrees"; }

std::string beamwidthtext(const Figures& f) {
    // The floor check comes first: a width read within 3 dB of the floor is not reported, even
    // when one exists.
    if (widthatfloor(f)) return "-3 dB beamwidth: not measured (the noise floor is within 3 dB of its level)";
    return f.beamwidth ? "-3 dB beamwidth " + number(*f.beamwidth) + " degrees"
                       : "-3 dB beamwidth: the main lobe runs past the end of the scan";
}

std::string fronttobacktext(const Figures& f) {
    if (!f.fronttoback) return "Front-to-back ratio: not measured (180 degree scan)";
    // The bound is the negated floor, e.g. a floor of -40 is written as a ratio above 40.
    if (backatfloor(f)) return "Front-to-back ratio > " + number(-*f.floor) + " dB (the back is at the noise floor)";
    // A ratio that is infinite because there is no level at the back is named rather than printed.
    if (std::isinf(*f.fronttoback)) return "Front-to-back ratio: no signal at the back";
    return "Front-to-back ratio " + number(*f.fronttoback) + " dB";
}

std::string sidelobetext(const Figures& f) {
    if (sidelobeatfloor(f)) return "Strongest side lobe < " + number(*f.floor) + " dB (the side lobes are at the noise floor)";
    return f.sidelobe ? "Strongest side lobe " + number(*f.sidelobe) + " dB" : "No side lobe";
}

std::string noiselegend(double x, double y, const Noise& noise, const std::string& more) {
    // The swatch's top sits 10 above the text baseline y, and its text 30 to the right.
    return "<g id=\"noise-legend\">\n<rect x=\"" + number(x) + "\" y=\"" + number(y - 10) + "\" width=\"24\" height=\"12\" fill=\"" +
           noisefill + "\" stroke=\"#999\"/>\n" + svgtext(x + 30, y, noisetext(noise) + more) + "</g>\n";
}

std::string drawsvg(const PlotFile& plot, const Figures& figures, const std::vector<double>* modeldb,
                    const std::vector<std::string>& modellines, const Noise* noise) {
    const std::vector<double> db = todb(plot.readings);
    // The page grows 20 per model line so the text below fits.
    std::string svg = svgpage(720, 860 + 20 * static_cast<double>(modellines.size()));
    // Painted first so the grid and traces lie over the band.
    if (noise && figures.floor) svg += canvas.noiseband(*figures.floor);

    // Rings in dB below the strongest reading and the floor's; spokes and angle labels every 30°.
    svg += canvas.grid(18, true);

    // The trace: one closed line round a 360° scan, an open one over 0° to 180° for a half scan.
    const std::size_t n = plot.readings.size();
    auto trace = [&](const std::vector<double>& levels) {
        // The path is closed only for a 360-degree scan; angleof spaces the n points over the
        // scan.
        return canvas.path(levels, [&](std::size_t i) { return angleof(i, n, plot.scan); }, plot.scan >= 360);
    };
    svg += "<path id=\"trace\" d=\"" + trace(db) + "\" fill=\"none\" stroke=\"#c00\" stroke-width=\"2\"/>\n";
    // The model is drawn only when it holds one level per reading, so both share the same angles.
    if (modeldb && modeldb->size() == n) {
        svg += "<path id=\"model\" d=\"" + trace(*modeldb) +
               "\" fill=\"none\" stroke=\"#333\" stroke-width=\"1.5\" stroke-dasharray=\"7 4\"/>\n";
    }

    // The bearing of the strongest reading.
    svg += "<line id=\"bearing\" x1=\"" + number(canvas.cx) + "\" y1=\"" + number(canvas.cy) + "\" x2=\"" +
           number(canvas.x(canvas.radius, figures.bearing)) + "\" y2=\"" + number(canvas.y(canvas.radius, figures.bearing)) +
           "\" stroke=\"#06c\" stroke-width=\"1\" stroke-dasharray=\"6 4\"/>\n";

    if (noise && figures.floor) {
        // When canvas.r of the floor is not positive, the floor falls inside the diagram's centre,
        // and the legend says it lies below floordb.
        svg += noiselegend(20, 722, *noise, canvas.r(*figures.floor) > 0 ? "" : " (below the diagram's " + number(floordb, 0) + " dB)");
    }

    // Title block and figures.
    svg += "<g id=\"title\">\n";
    svg += svgtext(20, 30, plot.name.empty() ? "(unnamed antenna)" : plot.name, " font-size=\"20\" font-weight=\"bold\"");
    svg += svgtext(20, 52, plot.elements + " elements, " + plot.polarisation + " polarisation");
    svg += svgtext(20, 70, plot.callsign + "  " + plot.date);
    svg += "</g>\n<g id=\"figures\">\n";
    svg += svgtext(20, 740, bearingtext(figures));
    svg += svgtext(20, 760, beamwidthtext(figures));
    svg += svgtext(20, 780, fronttobacktext(figures));
    svg += svgtext(20, 800, sidelobetext(figures));
    for (std::size_t i = 0; i < modellines.size(); ++i) {
        svg += svgtext(20, 820 + 20 * static_cast<double>(i), modellines[i], " fill=\"#333\"");
    }
    // The footnote sits 30 below the last text line: at 830 with no model lines, at 850 with one.
    svg += svgtext(20, 830 + 20 * static_cast<double>(modellines.size()), std::to_string(n) + " readings over " + number(plot.scan, 0) + " degrees; rings in dB below the strongest",
                " fill=\"#666\" font-size=\"11\"");
    svg += "</g>\n</svg>\n";
    return svg;
}

std::string tocsv(const PlotFile& plot) {
    const std::vector<double> db = todb(plot.readings);
    std::string csv = "angle_deg,level_db\r\n";
    for (std::size_t i = 0; i < db.size(); ++i) {
        // A zero reading's infinite dB is written as "-inf", as sessioncsv does.
        csv += number(angleof(i, db.size(), plot.scan), 3) + "," + (std::isinf(db[i]) ? "-inf" : number(db[i], 3)) + "\r\n";
    }
    return csv;
}

}  // namespace plpview
