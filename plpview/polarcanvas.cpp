/*
 * Turns levels in dB and angles into SVG coordinates on a polar diagram, and writes the diagram's
 * pieces as SVG text. r() maps a level linearly from the floor (floordb) at the centre to 0 dB at
 * `radius`, and x() and y() place that radius at an angle, using a different frame for a vertical
 * diagram. grid(), lightgrid(), noiseband() and path() all go through these three, so rings,
 * spokes, band and traces line up. Nothing is kept beyond the canvas's fields, so cx, cy, radius,
 * vertical and headroom must be set before drawing.
 */
#include "plpview/polarcanvas.h"

#include <algorithm>
#include <cmath>

#include "plpview/svg.h"

namespace plpview {
namespace {

constexpr double pi = 3.14159265358979323846;
// grid() dashes the ring whose value equals -3.0, so changing that entry also needs the comparison
// there changed.
constexpr double fullrings[] = {0.0, -3.0, -10.0, -20.0, -30.0};
constexpr double lightrings[] = {0.0, -10.0, -20.0, -30.0};

}  // namespace

std::string svgpage(double width, double height) {
    // Width and height carry no decimals and are reused as the viewBox, so one SVG unit is one
    // pixel.
    const std::string w = number(width, 0), h = number(height, 0);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\" font-size=\"13\">\n<rect width=\"" + w +
           "\" height=\"" + h + "\" fill=\"white\"/>\n";
}

std::string svgtext(double x, double y, const std::string& content, const std::string& attrs) {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"" + attrs + ">" + escapexml(content) + "</text>\n";
}

// With the tests' floor of -40 dB and radius 50, -20 dB gives 50 * 20 / 40 = 25 and 6 dB gives
// 57.5. With headroom 6, 10 dB is held at 50 * 46 / 40 = 57.5, because the min caps the height
// above the floor at -floordb + headroom. Anything at or below the floor sits at the centre.
double PolarCanvas::r(double db) const { return db <= floordb ? 0 : radius * std::min(db - floordb, -floordb + headroom) / -floordb; }

// Azimuth uses sin for x and -cos for y (SVG's y grows downward), giving 0 at the top and
// clockwise angles. Vertical uses cos and +sin, giving 0 to the right and 90 at the bottom. Around
// (100, 200) at radius 50, 90 degrees is (150, 200) in azimuth and (100, 250) vertically.
double PolarCanvas::x(double radial, double degrees) const {
    const double a = degrees * pi / 180;
    return cx + radial * (vertical ? std::cos(a) : std::sin(a));
}

double PolarCanvas::y(double radial, double degrees) const {
    const double a = degrees * pi / 180;
    return vertical ? cy + radial * std::sin(a) : cy - radial * std::cos(a);
}

std::string PolarCanvas::grid(double labelgap, bool floorlabel) const {
    std::string svg = "<g id=\"rings\" fill=\"none\" stroke=\"#999\" stroke-width=\"1\">\n";
    for (const double ring : fullrings) {
        svg += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(r(ring)) + "\"" +
               (ring == -3.0 ? " stroke-dasharray=\"4 3\"" : "") + "/>\n";
    }
    svg += "</g>\n<g id=\"ring-labels\" fill=\"#666\" font-size=\"11\">\n";
    // Each label is 3 right of the centre and 12 below its ring's top, so it reads just inside the
    // ring.
    for (const double ring : fullrings) svg += svgtext(cx + 3, cy - r(ring) + 12, number(ring, 0) + " dB");
    // The floor's label goes at the centre, where r() puts the floor.
    if (floorlabel) svg += svgtext(cx + 3, cy + 12, number(floordb, 0) + " dB");
    svg += "</g>\n<g id=\"angles\" stroke=\"#ccc\" stroke-width=\"1\">\n";
    for (int a = 0; a < 360; a += 30) {
        svg += "<line x1=\"" + number(cx) + "\" y1=\"" + number(cy) + "\" x2=\"" + number(x(radius, a)) + "\" y2=\"" +
               number(y(radius, a)) + "\"/>\n";
    }
    svg += "</g>\n<g id=\"angle-labels\" text-anchor=\"middle\" fill=\"#333\">\n";
    // The +5 lowers the baseline so the text centres on the spoke's end; with labelgap 18 and
    // radius 50 the 90 degree label lands at (168, 205).
    for (int a = 0; a < 360; a += 30) svg += svgtext(x(radius + labelgap, a), y(radius + labelgap, a) + 5, std::to_string(a) + "\xc2\xb0");
    return svg + "</g>\n";
}

std::string PolarCanvas::lightgrid(bool everythirty) const {
    const int step = everythirty ? 30 : 90;
    std::string svg = "<g fill=\"none\" stroke=\"#bbb\">\n";
    for (const double ring : lightrings) {
        svg += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(r(ring)) + "\"/>\n";
    }
    for (int a = 0; a < 360; a += step) {
        // Spokes end at r(0), which is `radius` whenever headroom is not negative.
        svg += "<line x1=\"" + number(cx) + "\" y1=\"" + number(cy) + "\" x2=\"" + number(x(r(0), a)) + "\" y2=\"" +
               number(y(r(0), a)) + "\" stroke=\"#ddd\"/>\n";
    }
    svg += "</g>\n<g fill=\"#555\" font-size=\"10\">\n";
    for (const double ring : lightrings) svg += svgtext(cx + 2, cy - r(ring) + 10, number(ring, 0) + " dB");
    svg += "</g>\n<g fill=\"#333\" font-size=\"" + std::string(everythirty ? "12" : "10") + "\" text-anchor=\"middle\">\n";
    for (int a = 0; a < 360; a += step) {
        std::string label = std::to_string(a) + "\xc2\xb0";
        // Only a vertical diagram names its quarters; an azimuth one keeps plain degrees.
        if (vertical && a % 90 == 0) label += a == 0 ? " front" : a == 90 ? " down" : a == 180 ? " back" : " up";
        const double out = radius + (everythirty ? 16 : 11);
        svg += svgtext(x(out, a), y(out, a) + 4, label);
    }
    return svg + "</g>\n";
}

std::string PolarCanvas::noiseband(double db, const std::string& attrs) const {
    const double radial = r(db);
    // The negated test also catches NaN, so a NaN level draws nothing, as does a floor at or below
    // the diagram's, where r() is 0.
    if (!(radial > 0)) return "";
    return "<circle class=\"noise-floor\" cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(radial, 2) + "\" fill=\"" +
           noisefill + "\"" + attrs + "/>\n";
}

std::string PolarCanvas::path(const std::vector<double>& db, const std::function<double(std::size_t)>& angle, bool closed) const {
    std::string d;
    for (const std::size_t i : traceindices(db)) {
        const double a = angle(i);
        const double radial = r(db[i]);
        // The first point opens the path with M and each later one joins with L, at two decimals;
        // Z closes it back to the first point.
        d += (d.empty() ? "M" : " L") + number(x(radial, a), 2) + "," + number(y(radial, a), 2);
    }
    return closed ? d + " Z" : d;
}

}  // namespace plpview
