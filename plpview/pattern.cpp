#include "plpview/pattern.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace plpview {
namespace {

// A lower bound for levels in the arithmetic below, so that a zero reading (minus infinity) still
// interpolates.
constexpr double deepest = -400;

// The readings as the figures see them. A 360° scan is a circle: its last reading repeats the first
// bearing and is left out, and indices wrap. A 180° scan is a line with two ends.
struct Trace {
    std::vector<double> db;
    bool circular;
    double step;  // degrees between readings

    std::size_t size() const { return db.size(); }
    // The level at a signed index, or nothing past the end of a line.
    std::optional<double> at(long k) const {
        const long n = static_cast<long>(size());
        if (circular) return std::max(db[static_cast<std::size_t>(((k % n) + n) % n)], deepest);
        if (k < 0 || k >= n) return std::nullopt;
        return std::max(db[static_cast<std::size_t>(k)], deepest);
    }
};

// Walks from `start` in direction `dir` until the level falls below `threshold`; returns the offset
// of the crossing, in readings, interpolated in dB. Nothing when the walk runs off the end of a
// line; the whole circle when it comes all the way round.
std::optional<double> crossing(const Trace& t, long start, int dir, double threshold) {
    double previous = *t.at(start);
    for (long k = 1; k < static_cast<long>(t.size()); ++k) {
        const std::optional<double> level = t.at(start + dir * k);
        if (!level) return std::nullopt;
        if (*level < threshold) return static_cast<double>(k - 1) + (previous - threshold) / (previous - *level);
        previous = *level;
    }
    return static_cast<double>(t.size());
}

// The lobe around a local maximum: how far it reaches each way, up to the null where the level,
// having fallen, rises again by more than the noise allowance. A dip of less than 3 dB is ripple
// on the lobe (an analyser's readings scatter by a decibel or more from one to the next), not a
// null between two lobes.
struct Span {
    long from, to;  // signed indices, inclusive
};

Span lobe(const Trace& t, long top) {
    constexpr double allowance = 3.0;  // dB
    auto reach = [&](int dir) {
        double lowest = *t.at(top);
        long lowestat = 0;
        const long limit = t.circular ? static_cast<long>(t.size()) / 2 : static_cast<long>(t.size());
        for (long k = 1; k <= limit; ++k) {
            const std::optional<double> level = t.at(top + dir * k);
            if (!level) break;
            if (*level <= lowest) {  // a flat stretch belongs to the lobe too
                lowest = *level;
                lowestat = k;
            } else if (*level > lowest + allowance) {
                break;
            }
        }
        return lowestat;
    };
    return {top - reach(-1), top + reach(+1)};
}

bool inside(const Trace& t, const Span& s, long k) {
    if (!t.circular) return k >= s.from && k <= s.to;
    const long n = static_cast<long>(t.size());
    if (s.to - s.from + 1 >= n) return true;
    const long offset = (((k - s.from) % n) + n) % n;
    return offset <= s.to - s.from;
}

}  // namespace

double angleof(std::size_t i, std::size_t n, double scan) {
    return static_cast<double>(i) * scan / static_cast<double>(n - 1);
}

std::vector<double> todb(const std::vector<double>& readings) {
    const double vmax = readings.empty() ? 0 : *std::max_element(readings.begin(), readings.end());
    std::vector<double> db;
    db.reserve(readings.size());
    for (const double v : readings) {
        db.push_back(v > 0 ? 20 * std::log10(v / vmax) : -std::numeric_limits<double>::infinity());
    }
    return db;
}

Figures analyse(const std::vector<double>& readings, double scan) {
    if (readings.size() < 2) throw std::runtime_error("a pattern needs at least two readings");
    if (*std::max_element(readings.begin(), readings.end()) <= 0) {
        throw std::runtime_error("every reading is zero: there is no pattern to draw");
    }
    Trace t;
    t.circular = scan >= 360;
    std::vector<double> used = readings;
    if (t.circular) used.pop_back();  // the bearing of the first reading again
    t.db = todb(used);
    t.step = scan / static_cast<double>(readings.size() - 1);

    Figures f;
    f.peak = static_cast<std::size_t>(std::max_element(t.db.begin(), t.db.end()) - t.db.begin());
    f.bearing = static_cast<double>(f.peak) * t.step;
    const long peak = static_cast<long>(f.peak);

    const std::optional<double> right = crossing(t, peak, +1, -3);
    const std::optional<double> left = crossing(t, peak, -1, -3);
    if (right && left) f.beamwidth = std::min((*right + *left) * t.step, 360.0);

    const Span main = lobe(t, peak);
    std::optional<Span> back;
    if (t.circular) {
        // The reading 180° away, between two readings when the count is odd.
        const double opposite = static_cast<double>(peak) + static_cast<double>(t.size()) / 2;
        const auto below = static_cast<long>(std::floor(opposite));
        const double fraction = opposite - static_cast<double>(below);
        const long n = static_cast<long>(t.size());
        auto linear = [&](long k) { return used[static_cast<std::size_t>(((k % n) + n) % n)]; };
        const double vback = linear(below) * (1 - fraction) + linear(below + 1) * fraction;
        const double vmax = used[f.peak];
        f.fronttoback = vback > 0 ? 20 * std::log10(vmax / vback) : std::numeric_limits<double>::infinity();

        // The back lobe: climb from the opposite bearing to the top of the lobe that holds it.
        long top = below;
        for (long k = 0; k < n; ++k) {
            if (*t.at(top + 1) > *t.at(top)) {
                ++top;
            } else if (*t.at(top - 1) > *t.at(top)) {
                --top;
            } else {
                break;
            }
        }
        if (!inside(t, main, top)) back = lobe(t, top);
    }

    double strongest = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (long k = 0; k < static_cast<long>(t.size()); ++k) {
        if (inside(t, main, k) || (back && inside(t, *back, k))) continue;
        if (t.db[static_cast<std::size_t>(k)] <= deepest) continue;
        strongest = std::max(strongest, t.db[static_cast<std::size_t>(k)]);
        any = true;
    }
    if (any) f.sidelobe = strongest;
    return f;
}

bool backatfloor(const Figures& f) { return f.floor && f.fronttoback && -*f.fronttoback <= *f.floor + nearfloor; }

bool sidelobeatfloor(const Figures& f) { return f.floor && f.sidelobe && *f.sidelobe <= *f.floor + nearfloor; }

bool widthatfloor(const Figures& f) { return f.floor && *f.floor >= -3 - nearfloor; }

Figures analyse(const std::vector<double>& readings, double scan, const std::string& where) {
    try {
        return analyse(readings, scan);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
}

}  // namespace plpview
