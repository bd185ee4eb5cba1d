#include "plpview/msi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <tuple>

#include "angles/angles.h"
#include "plpview/pattern.h"
#include "plpview/svg.h"

namespace plpview {
namespace {

// A loss that stands for no signal at all, and the level (dB) a zero value is taken for.
constexpr double deepest = 100;
constexpr double silence = -400;

double db(double value) { return value > 0 ? 20 * std::log10(value) : silence; }

// The cut's level in dB at an angle within its span, linear in dB between its readings.
double levelat(const MsiCut& c, double angle) {
    const auto hi = std::lower_bound(c.angle.begin(), c.angle.end(), angle);
    if (hi == c.angle.begin()) return db(c.value.front());
    if (hi == c.angle.end()) return db(c.value.back());
    const auto k = static_cast<std::size_t>(hi - c.angle.begin());
    const double w = (angle - c.angle[k - 1]) / (c.angle[k] - c.angle[k - 1]);
    return db(c.value[k - 1]) + w * (db(c.value[k]) - db(c.value[k - 1]));
}

// How far past the cut's first angle the direction lies, round the circle; a whole turn covers
// every offset, joining its last reading to its first across any gap.
double pastfirst(const MsiCut& c, double angle) { return antscan::wrap360(angle - c.angle.front()); }
double span(const MsiCut& c) { return c.angle.back() - c.angle.front(); }
bool whole(const MsiCut& c) { return span(c) >= 359.9; }

double circularlevel(const MsiCut& c, double offset) {
    if (offset <= span(c)) return levelat(c, c.angle.front() + offset);
    const double w = (offset - span(c)) / (360 - span(c));
    return db(c.value.back()) + w * (db(c.value.front()) - db(c.value.back()));
}

// One pattern at whole degrees, and which degrees a cut measured (rather than mirrored or filled).
struct Degrees {
    std::vector<double> level = std::vector<double>(360);
    std::vector<bool> measured = std::vector<bool>(360, true);
    std::vector<int> filled, mirrored;  // degrees
};

Degrees horizontal(const MsiCut& c) {
    Degrees out;
    for (int d = 0; d < 360; ++d) {
        const double angle = antscan::wrap360(360.0 - d);  // the plot angle of bearing d
        const double offset = pastfirst(c, angle);
        const auto k = static_cast<std::size_t>(d);
        if (whole(c) || offset <= span(c)) {
            out.level[k] = circularlevel(c, offset);
        } else {
            out.level[k] = circularlevel(c, std::min(pastfirst(c, 360 - angle), span(c)));
            out.measured[k] = false;
            out.mirrored.push_back(d);
        }
    }
    return out;
}

Degrees vertical(const MsiSource& s) {
    const MsiCut& c = s.vertical;
    Degrees out;
    // Where the cut did not measure: the levels measured there by other cuts, in order round from
    // the cut's last reading to its first.
    std::vector<std::pair<double, double>> anchors{{span(c), db(c.value.back())}};
    for (const auto& [angle, value] : s.verticalplane) {
        const double offset = pastfirst(c, angle);
        if (offset > span(c) + 1e-9 && offset < 360 - 1e-9) anchors.emplace_back(offset, db(value));
    }
    anchors.emplace_back(360, db(c.value.front()));
    std::sort(anchors.begin(), anchors.end());
    for (int d = 0; d < 360; ++d) {
        const double offset = pastfirst(c, d);
        const auto k = static_cast<std::size_t>(d);
        if (whole(c) || offset <= span(c) + 1e-9) {
            out.level[k] = circularlevel(c, std::min(offset, span(c)));
            continue;
        }
        out.measured[k] = false;
        if (const double image = pastfirst(c, 360 - d); s.mirror && image <= span(c) + 1e-9) {
            out.level[k] = circularlevel(c, std::min(image, span(c)));
            out.mirrored.push_back(d);
            continue;
        }
        std::size_t j = 1;
        while (j + 1 < anchors.size() && anchors[j].first < offset) ++j;
        const auto& [x0, y0] = anchors[j - 1];
        const auto& [x1, y1] = anchors[j];
        out.level[k] = x1 > x0 ? y0 + (offset - x0) / (x1 - x0) * (y1 - y0) : y1;
        out.filled.push_back(d);
    }
    return out;
}

// The degrees as a range for the console: "181 to 359", in order round the circle.
std::string range(std::vector<int> degrees) {
    const auto gap = std::adjacent_find(degrees.begin(), degrees.end(), [](int a, int b) { return b != a + 1; });
    if (gap != degrees.end()) std::rotate(degrees.begin(), gap + 1, degrees.end());
    return std::to_string(degrees.front()) + " to " + std::to_string(degrees.back());
}

// The -3 dB width of the main lobe from the losses written: the distance each way from the
// smallest loss to where the loss passes 3 dB more, interpolated, counted only across measured
// degrees. Nothing either way that meets a degree not measured first. A width of which only one side
// was measured is twice that side, measured from the middle of the top (a model's table in 0.01 dB
// can hold the same strongest level at several degrees).
struct Width {
    double degrees = 0;
    int sides = 0;  // how many of its two -3 dB points were measured
};

Width width(const std::vector<double>& loss, const std::vector<bool>& measured) {
    const auto peak = static_cast<int>(std::min_element(loss.begin(), loss.end()) - loss.begin());
    auto at = [&](int d) { return static_cast<std::size_t>(((d % 360) + 360) % 360); };
    const double least = loss[at(peak)], threshold = least + 3;
    double middle = 0;  // from the peak, half way across the top
    for (const int dir : {-1, 1}) {
        int k = 0;
        while (k < 180 && loss[at(peak + dir * (k + 1))] <= least) ++k;
        middle += dir * k / 2.0;
    }
    Width w;
    double oneside = 0;
    for (const int dir : {-1, 1}) {
        for (int k = 1; k <= 180; ++k) {
            const std::size_t here = at(peak + dir * k), before = at(peak + dir * (k - 1));
            if (!measured[here] || !measured[before]) break;
            if (loss[here] > threshold || k == 180) {
                const double reach = loss[here] > threshold ? k - 1 + (threshold - loss[before]) / (loss[here] - loss[before]) : 180;
                w.degrees += reach;
                oneside = reach - dir * middle;
                ++w.sides;
                break;
            }
        }
    }
    if (w.sides == 1) w.degrees = 2 * oneside;
    return w;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

MsiCut msicut(const PlotFile& plot, const std::string& file) {
    MsiCut c{{}, plot.readings, file, plot.date};
    for (std::size_t i = 0; i < plot.readings.size(); ++i) c.angle.push_back(angleof(i, plot.readings.size(), plot.scan));
    return c;
}

Msi makemsi(const MsiSource& s) {
    for (const MsiCut* c : {&s.horizontal, &s.vertical}) {
        if (*std::max_element(c->value.begin(), c->value.end()) <= 0) {
            throw std::runtime_error(c->file + ": every reading is zero: there is no pattern to write");
        }
    }
    Msi msi;
    const Degrees h = horizontal(s.horizontal), v = vertical(s);
    const double written = std::max(*std::max_element(h.level.begin(), h.level.end()), *std::max_element(v.level.begin(), v.level.end()));
    const double top = std::max(written, db(s.reference));
    // The losses written (before their rounding to 0.01 dB, which would make a flat top of several
    // degrees), which the header's figures are read from.
    // Nothing is known below the noise floor: no loss is deeper than it.
    const double depth = s.noise ? std::min(deepest, top - db(s.noise->value)) : deepest;
    std::vector<double> hloss, vloss;
    for (std::size_t k = 0; k < 360; ++k) {
        hloss.push_back(std::min(depth, top - h.level[k]));
        vloss.push_back(std::min(depth, top - v.level[k]));
    }
    std::vector<std::string> comment;
    if (s.noise) {
        const std::string floor = "noise floor " + fixed(s.noise->dbm, 1) + " dBm, " + fixed(top - db(s.noise->value), 2) + " dB below the peak";
        msi.notes.push_back("The " + floor + ": no loss is written deeper than " + fixed(depth, 2) + " dB");
        comment.push_back(floor + ", no loss written deeper");
    }
    if (top - written >= 0.005) {
        msi.notes.push_back("The strongest level written is " + fixed(top - written, 2) + " dB below the session's strongest reading, in " +
                            s.referencewhere + ": the losses are relative to that reading");
        comment.push_back("losses relative to the strongest reading, " + fixed(top - written, 2) + " dB above the cuts written, in " +
                          s.referencewhere);
    }
    if (!h.mirrored.empty()) {
        msi.notes.push_back("The horizontal cut covers 180 degrees: its other half is written as its mirror image");
        comment.push_back("horizontal " + range(h.mirrored) + " mirrored left for right");
    }
    if (!v.mirrored.empty()) {
        msi.notes.push_back("Vertical angles " + range(v.mirrored) +
                            " were not measured: they are written as the mirror image, up and down, of the measured ones (--mirror)");
        comment.push_back("vertical " + range(v.mirrored) + " mirrored up and down");
    }
    if (!v.filled.empty()) {
        msi.notes.push_back("Vertical angles " + range(v.filled) +
                            " were not measured: each is written as the line in dB between the nearest levels measured in the "
                            "vertical plane either side (the vertical cut's ends, the azimuth cuts' levels at their angles 0 and 180)");
        comment.push_back("vertical " + range(v.filled) + " not measured, interpolated");
    }
    const Width hw = width(hloss, h.measured), vw = width(vloss, v.measured);
    for (const auto& [w, key, cut] : {std::tuple{hw, "H_WIDTH", "horizontal"}, std::tuple{vw, "V_WIDTH", "vertical"}}) {
        if (w.sides == 1) {
            msi.notes.push_back(std::string(key) + " is twice the measured half-width: the main lobe's other -3 dB point lies where the " +
                                cut + " cut did not measure");
            comment.push_back(std::string(key) + " twice the measured half-width");
        } else if (w.sides == 0) {
            msi.notes.push_back(std::string(key) + " 0 is written: the main lobe's -3 dB points lie where the " + cut +
                                " cut did not measure");
        }
    }
    const auto hpeak = static_cast<std::size_t>(std::min_element(hloss.begin(), hloss.end()) - hloss.begin());
    const double fronttoback = hloss[(hpeak + 180) % 360] - hloss[hpeak];
    if (s.noise && hloss[(hpeak + 180) % 360] >= depth - nearfloor) {
        msi.notes.push_back("FRONT_TO_BACK " + fixed(fronttoback, 1) + " is a lower bound: the back is at the noise floor");
        comment.push_back("FRONT_TO_BACK a lower bound, the back at the noise floor");
    }
    if (!s.mhz) msi.notes.push_back("No frequency is known (give --frequency MHZ): FREQUENCY 0 is written");
    if (s.gain && !s.gainsource.empty()) msi.notes.push_back("GAIN " + fixed(*s.gain, 2) + " dBi is " + s.gainsource);
    if (!s.gain) {
        msi.notes.push_back(s.nogain.empty() ? "No gain is known (give --gain DBI): GAIN 0 dBi is written"
                                             : "No gain is known: " + s.nogain + ": GAIN 0 dBi is written");
    }
    auto line = [&](const std::string& text) { msi.text += text + "\r\n"; };
    line("NAME " + (s.name.empty() ? std::string("antenna") : s.name));
    line("MAKE " + (s.make.empty() ? std::string("antscan") : s.make));
    line("FREQUENCY " + (s.mhz ? fixed(*s.mhz, 3) : std::string("0")));
    line("H_WIDTH " + (hw.sides ? fixed(hw.degrees, 1) : std::string("0")));
    line("V_WIDTH " + (vw.sides ? fixed(vw.degrees, 1) : std::string("0")));
    line("FRONT_TO_BACK " + fixed(fronttoback, 1));
    line("GAIN " + fixed(s.gain.value_or(0), 2) + " dBi");
    line("TILT MECHANICAL");
    line(std::string("POLARIZATION ") + (s.polarisation == "V" ? "VERTICAL" : "HORIZONTAL"));
    std::string remarks;
    for (const std::string& c : comment) remarks += "; " + c;
    auto dated = [](const MsiCut& c) { return c.file + (c.date.empty() ? std::string() : " (" + c.date + ")"); };
    line("COMMENT measured with antscan: " + dated(s.horizontal) + ", " + dated(s.vertical) + remarks);
    line("HORIZONTAL 360");
    for (int d = 0; d < 360; ++d) line(std::to_string(d) + " " + fixed(hloss[static_cast<std::size_t>(d)], 2));
    line("VERTICAL 360");
    for (int d = 0; d < 360; ++d) line(std::to_string(d) + " " + fixed(vloss[static_cast<std::size_t>(d)], 2));
    return msi;
}

namespace {

// The cuts a session's Planet file is written from, in one polarisation: its first azimuth cut at
// elevation 0 and its vertical cut (a whole one before a half one). Both null when it lacks either.
std::pair<const SessionCut*, const SessionCut*> plancuts(const Session& session, const std::string& polarisation) {
    const SessionCut *h = nullptr, *v = nullptr;
    for (const SessionCut& c : session.cuts) {
        if (c.polarisation != polarisation) continue;
        if (!h && c.kind == "azimuth" && std::abs(c.meanelevation()) < 1) h = &c;
        if (c.kind == "vertical" && (!v || (v->scan() < 359.9 && c.scan() >= 359.9))) v = &c;
    }
    if (!h || !v) return {nullptr, nullptr};
    return {h, v};
}

double strongest(const SessionCut& c) { return *std::max_element(c.value.begin(), c.value.end()); }

}  // namespace

MsiSource sessionmsi(const Session& session, const std::string& wanted, std::string& note) {
    const std::vector<std::string> polarisations = session.polarisations();
    std::string polarisation = wanted;
    if (!wanted.empty()) {
        if (std::find(polarisations.begin(), polarisations.end(), wanted) == polarisations.end()) {
            throw std::runtime_error(session.file + " holds no cut of polarisation " + wanted);
        }
        note = "Polarisation " + wanted + " is written (--polarisation)";
    } else {
        // The co-polar one: the strongest reading of each polarisation in the two cuts written, the
        // highest taken (another cut may meet a polarisation that is cross-polar in these two).
        std::vector<std::pair<double, std::string>> strongestof;
        for (const std::string& p : polarisations) {
            if (const auto [h, v] = plancuts(session, p); h) strongestof.emplace_back(std::max(strongest(*h), strongest(*v)), p);
        }
        polarisation = polarisations.front();
        if (!strongestof.empty()) {
            const auto best = std::max_element(strongestof.begin(), strongestof.end(),
                                               [](const auto& x, const auto& y) { return x.first < y.first; });
            polarisation = best->second;
            if (strongestof.size() > 1) {
                const auto& other = strongestof[best == strongestof.begin() ? 1 : 0];
                note = "Polarisation " + polarisation + " is written, the co-polar one: its strongest reading in the cuts written is " +
                       (other.first > 0 ? fixed(20 * std::log10(best->first / other.first), 1) + " dB" : std::string("infinitely")) +
                       " above " + other.second + "'s (--polarisation H|V chooses)";
            }
        }
    }
    const auto [h, v] = plancuts(session, polarisation);
    if (!h || !v) {
        throw std::runtime_error(session.file + " needs an azimuth cut at elevation 0 and a vertical cut" +
                                 (polarisations.size() > 1 ? " of polarisation " + polarisation : std::string()) +
                                 " for a Planet file");
    }
    auto header = [&](const char* key) {
        const auto it = session.header.find(key);
        return it == session.header.end() ? std::string() : it->second;
    };
    MsiSource s;
    s.horizontal = {h->angle, h->value, session.file + " cut " + std::to_string(h->number), header("date")};
    s.vertical = {verticalangles(session, *v), v->value, session.file + " cut " + std::to_string(v->number), header("date")};
    for (const SessionCut& c : session.cuts) {
        if (c.kind != "azimuth" || c.polarisation != polarisation) continue;
        for (const double a : {0.0, 180.0}) {
            if (const std::optional<double> value = c.valueat(a)) s.verticalplane.emplace_back(a + c.meanelevation(), *value);
        }
    }
    // The losses relative to the session's strongest reading, so that a cut of the weaker
    // polarisation is written as weak as it was measured.
    for (const SessionCut& c : session.cuts) {
        if (strongest(c) > s.reference) {
            s.reference = strongest(c);
            s.referencewhere = "cut " + std::to_string(c.number) + " (" + c.label() + ")";
        }
    }
    s.name = header("antenna");
    s.make = header("mycall");
    s.polarisation = polarisation;
    s.mhz = session.mhz();
    return s;
}

}  // namespace plpview
