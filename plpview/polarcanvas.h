// A polar diagram on an SVG page, shared by the pictures of one file, of a comparison and of a
// session: where a level at an angle is drawn, the grid (rings, their labels, spokes and angle
// labels), the noise floor's band and the traces; with the page and its text.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace plpview {

// The opening of a picture this wide and high: the XML declaration, the svg element and its white
// background.
std::string svgpage(double width, double height);

// Text at (x, y), made safe for XML, with `attrs` added to the element.
std::string svgtext(double x, double y, const std::string& content, const std::string& attrs = "");

struct PolarCanvas {
    double cx = 0, cy = 0;  // the centre, where the diagram's floor (floordb) is
    double radius = 0;      // the outer ring's, at 0 dB
    // An azimuth diagram has 0 degrees at the top, angles clockwise; a vertical one (a cut seen from
    // the antenna's left) the horizon in front to the right and straight down at the bottom.
    bool vertical = false;
    // How far above 0 dB a level may be drawn beyond the outer ring before it is held there.
    double headroom = std::numeric_limits<double>::infinity();

    // The radius of a level in dB: 0 at the floor and below, `radius` at 0 dB.
    double r(double db) const;
    // The point at radius r and the angle in degrees.
    double x(double r, double degrees) const;
    double y(double r, double degrees) const;

    // The grid of a full-size diagram: rings at 0, -3 (dashed), -10, -20 and -30 dB with their
    // labels (and the floor's at the centre with `floorlabel`), spokes and angle labels every 30
    // degrees, the labels `labelgap` outside the outer ring; each part a group named by its id.
    std::string grid(double labelgap, bool floorlabel) const;
    // The lighter grid of a session's diagrams: rings every 10 dB, spokes and angle labels every 30
    // degrees with `everythirty`, else every 90 in smaller text (a vertical diagram's named front,
    // down, back and up).
    std::string lightgrid(bool everythirty) const;

    // The noise floor's band: a light grey disc from the centre out to the floor's level (`db`),
    // drawn beneath the grid and the traces; nothing where the floor is below the diagram. `attrs`
    // are added to the circle.
    std::string noiseband(double db, const std::string& attrs = "") const;

    // A trace's path data through the levels (dB), reading i at angle `angle(i)` in degrees: at
    // most the readings traceindices() keeps, closed with `closed`.
    std::string path(const std::vector<double>& db, const std::function<double(std::size_t)>& angle, bool closed) const;
};

}  // namespace plpview
