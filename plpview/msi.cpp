#include "plpview/msi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plpview/pattern.h"
#include "plpview/svg.h"

namespace plpview {
namespace {

// A loss that stands for no signal at all.
constexpr double deepest = 100;

// The cut's level in dB (20 log10 of its value) at the plot angle, interpolated in dB between
// its readings; a 180-degree cut mirrored beyond 180.
double levelat(const PlotFile& plot, double angle) {
    angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    if (plot.scan < 360 && angle > plot.scan) angle = 360 - angle;
    const std::size_t n = plot.readings.size();
    const double step = plot.scan / static_cast<double>(n - 1);
    const double x = angle / step;
    const auto i = std::min(static_cast<std::size_t>(x), n - 2);
    auto db = [&](std::size_t k) {
        return plot.readings[k] > 0 ? 20 * std::log10(plot.readings[k]) : -1e9;
    };
    const double w = x - static_cast<double>(i);
    return db(i) + w * (db(i + 1) - db(i));
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

Msi makemsi(const MsiSource& s) {
    Msi msi;
    std::vector<double> h(360), v(360);
    for (int d = 0; d < 360; ++d) {
        h[static_cast<std::size_t>(d)] = levelat(s.horizontal, 360 - d);
        v[static_cast<std::size_t>(d)] = levelat(s.vertical, d - s.verticalstart);
    }
    const double top = std::max(*std::max_element(h.begin(), h.end()), *std::max_element(v.begin(), v.end()));
    const Figures hf = analyse(s.horizontal.readings, s.horizontal.scan);
    const Figures vf = analyse(s.vertical.readings, s.vertical.scan);
    if (s.horizontal.scan < 360) msi.notes.push_back("The horizontal cut covers 180 degrees: its other half is written as its mirror image");
    if (s.vertical.scan < 360) {
        msi.notes.push_back(s.verticalstart == 0 ? "The vertical cut covers 180 degrees: the half above the horizon is written as the mirror image of the half below"
                                                 : "The vertical cut covers 180 degrees: the half behind is written as the mirror image of the half in front");
    }
    if (s.gain && !s.gainsource.empty()) msi.notes.push_back("GAIN " + fixed(*s.gain, 2) + " dBi is " + s.gainsource);
    if (!s.gain) msi.notes.push_back("No gain is known (give --gain DBI): GAIN 0 dBi is written");
    auto line = [&](const std::string& text) { msi.text += text + "\r\n"; };
    line("NAME " + (s.horizontal.name.empty() ? std::string("antenna") : s.horizontal.name));
    line("MAKE " + (s.horizontal.callsign.empty() ? std::string("antscan") : s.horizontal.callsign));
    line("FREQUENCY " + (s.mhz ? fixed(*s.mhz, 3) : std::string("0")));
    line("H_WIDTH " + (hf.beamwidth ? fixed(*hf.beamwidth, 1) : std::string("0")));
    line("V_WIDTH " + (vf.beamwidth ? fixed(*vf.beamwidth, 1) : std::string("0")));
    line("FRONT_TO_BACK " + (hf.fronttoback && std::isfinite(*hf.fronttoback) ? fixed(*hf.fronttoback, 1) : std::string("0")));
    line("GAIN " + fixed(s.gain.value_or(0), 2) + " dBi");
    line("TILT MECHANICAL");
    line(std::string("POLARIZATION ") + (s.horizontal.polarisation.find("Vertical") != std::string::npos ? "VERTICAL" : "HORIZONTAL"));
    line("COMMENT measured with antscan: " + s.hfile + " (" + s.horizontal.date + "), " + s.vfile + " (" + s.vertical.date + ")");
    line("HORIZONTAL 360");
    for (int d = 0; d < 360; ++d) line(std::to_string(d) + " " + fixed(std::min(deepest, top - h[static_cast<std::size_t>(d)]), 2));
    line("VERTICAL 360");
    for (int d = 0; d < 360; ++d) line(std::to_string(d) + " " + fixed(std::min(deepest, top - v[static_cast<std::size_t>(d)]), 2));
    return msi;
}

}  // namespace plpview
