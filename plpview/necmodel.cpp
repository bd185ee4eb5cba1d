#include "plpview/necmodel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "analyser/readreal.h"
#include "plpview/plpfile.h"

namespace plpview {
namespace {

// Angles closer than this are one angle: xnec2c writes 90 as 89.999999995.
constexpr double sameangle = 1e-4;

// A line longer than this is no line of a pattern file; it is passed over whole.
constexpr std::size_t longestline = 4096;

std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = end - from > longestline ? std::string() : text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return lines;
}

std::vector<std::string> words(const std::string& line, char separator = ' ') {
    std::vector<std::string> out;
    std::string word;
    for (const char c : line) {
        if (c == separator || (separator == ' ' && c == '\t')) {
            if (!word.empty() || separator != ' ') out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty() || (separator != ' ' && !line.empty())) out.push_back(word);
    return out;
}

// A number as the program reads every number it is given; an infinite one is no gain or angle.
std::optional<double> number(const std::string& text) {
    const std::optional<double> v = antscan::readreal(text);
    return v && std::isfinite(*v) ? v : std::nullopt;
}

struct Table {
    std::optional<double> mhz;
    bool majorminor = false, directive = false;
    std::vector<ModelPoint> points;
};

// nec2c's output: each "RADIATION PATTERNS" heading starts a table of rows THETA PHI VERTC HORIZ
// TOTAL AXIAL TILT SENSE and the two field components (SENSE blank where both are zero: 11 words).
std::vector<Table> nec2ctables(const std::vector<std::string>& lines) {
    std::vector<Table> tables;
    std::optional<double> mhz;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find("FREQUENCY") != std::string::npos && line.find(':') != std::string::npos) {
            const std::vector<std::string> w = words(line.substr(line.find(':') + 1));
            if (!w.empty()) mhz = number(w.front());
            continue;
        }
        if (line.find("RADIATION PATTERNS") == std::string::npos) continue;
        Table t;
        t.mhz = mhz;
        std::size_t k = i + 1;
        // The headings, up to the units line.
        for (; k < lines.size() && k < i + 8; ++k) {
            if (lines[k].find("DIRECTIVE GAINS") != std::string::npos) t.directive = true;
            if (lines[k].find("MAJOR") != std::string::npos) t.majorminor = true;
            if (lines[k].find("DEGREES") != std::string::npos) break;
        }
        for (++k; k < lines.size(); ++k) {
            const std::vector<std::string> w = words(lines[k]);
            if (w.size() != 12 && w.size() != 11) break;
            std::vector<double> v;
            for (std::size_t c = 0; c < 5; ++c) {
                const std::optional<double> x = number(w[c]);
                if (!x) break;
                v.push_back(*x);
            }
            if (v.size() < 5) break;
            t.points.push_back({v[0], v[1], v[2], v[3], v[4]});
        }
        i = k - 1;
        tables.push_back(std::move(t));
    }
    return tables;
}

// xnec2c's CSV: a header naming its columns (mhz, phi, theta, gain_total, gain_horiz, gain_vert ...).
std::vector<Table> xnec2ctables(const std::vector<std::string>& lines, const std::string& filename) {
    const std::vector<std::string> head = words(lines.front(), ',');
    std::map<std::string, std::size_t> column;
    for (std::size_t c = 0; c < head.size(); ++c) column[head[c]] = c;
    for (const char* need : {"mhz", "phi", "theta", "gain_total", "gain_horiz", "gain_vert"}) {
        if (!column.count(need)) throw std::runtime_error(filename + ": its header has no column " + need);
    }
    std::map<double, Table> byfrequency;
    std::vector<double> order;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string> w = words(lines[i], ',');
        auto at = [&](const char* name) -> std::optional<double> {
            const std::size_t c = column[name];
            return c < w.size() ? number(w[c]) : std::nullopt;
        };
        const auto mhz = at("mhz"), phi = at("phi"), theta = at("theta"), total = at("gain_total"),
                   horiz = at("gain_horiz"), vert = at("gain_vert");
        if (!mhz || !phi || !theta || !total || !horiz || !vert) {
            throw std::runtime_error(filename + ", line " + std::to_string(i + 1) + ": not a row of numbers");
        }
        if (!byfrequency.count(*mhz)) order.push_back(*mhz);
        Table& t = byfrequency[*mhz];
        t.mhz = *mhz;
        t.points.push_back({*theta, *phi, *vert, *horiz, *total});
    }
    std::vector<Table> tables;
    for (const double f : order) tables.push_back(byfrequency[f]);
    return tables;
}

double pick(const ModelPoint& p, Component c) {
    return c == Component::vertical ? p.vertical : c == Component::horizontal ? p.horizontal : p.total;
}

double wrap(double phi) {
    const double r = std::fmod(phi, 360.0);
    return r < 0 ? r + 360 : r;
}

}  // namespace

Model parsemodel(const std::string& text, const std::string& filename, std::optional<double> mhz) {
    const std::vector<std::string> lines = splitlines(text);
    Model model;
    std::vector<Table> tables;
    if (!lines.empty() && lines.front().rfind("mhz,", 0) == 0) {
        model.format = "xnec2c CSV";
        tables = xnec2ctables(lines, filename);
    } else if (text.find("RADIATION PATTERNS") != std::string::npos) {
        model.format = "nec2c";
        tables = nec2ctables(lines);
    } else if (text.find("NEC") != std::string::npos || text.find("FREQUENCY") != std::string::npos) {
        throw std::runtime_error(filename + " holds no radiation pattern table (no RP card in the deck?)");
    } else {
        throw std::runtime_error(filename + " is neither nec2c's output nor an xnec2c pattern CSV");
    }
    std::erase_if(tables, [](const Table& t) { return t.points.empty(); });
    if (tables.empty()) throw std::runtime_error(filename + " holds no radiation pattern table");
    // The frequency nearest the measurement's (the first when it is not known); its tables merged.
    std::optional<double> chosen = tables.front().mhz;
    if (mhz) {
        for (const Table& t : tables) {
            if (t.mhz && (!chosen || std::abs(*t.mhz - *mhz) < std::abs(*chosen - *mhz))) chosen = t.mhz;
        }
    }
    model.mhz = chosen;
    for (const Table& t : tables) {
        if (t.mhz != chosen) continue;
        model.majorminor = model.majorminor || t.majorminor;
        model.directive = model.directive || t.directive;
        model.points.insert(model.points.end(), t.points.begin(), t.points.end());
    }
    if (model.points.size() < 2) {
        throw std::runtime_error(filename + ": its pattern table gives fewer than 2 directions");
    }
    return model;
}

Model readmodel(const std::string& path, std::optional<double> mhz) { return parsemodel(readinput(path), path, mhz); }

ModelRows modelrows(const Model& model, Component component) {
    std::vector<ModelPoint> points = model.points;
    std::stable_sort(points.begin(), points.end(), [](const ModelPoint& a, const ModelPoint& b) { return a.theta < b.theta; });
    ModelRows out;
    for (const ModelPoint& p : points) {
        if (out.rows.empty() || std::abs(out.rows.back().first - p.theta) > sameangle) out.rows.push_back({p.theta, {}});
        out.rows.back().second.emplace_back(wrap(p.phi), pick(p, component));
    }
    for (auto& row : out.rows) std::sort(row.second.begin(), row.second.end());
    return out;
}

namespace {

// Along one row, round the circle in φ.
std::optional<double> along(const std::vector<std::pair<double, double>>& row, double phi) {
    const double f = wrap(phi);
    auto hi = std::lower_bound(row.begin(), row.end(), std::make_pair(f - sameangle, -1e300));
    if (hi != row.end() && std::abs(hi->first - f) <= sameangle) return hi->second;
    if (!row.empty() && std::abs(row.front().first + 360 - f) <= sameangle) return row.front().second;
    if (row.size() < 2) return std::nullopt;
    // The neighbours either side, across 0/360 where the row goes round.
    const auto lo = hi == row.begin() ? std::prev(row.end()) : std::prev(hi);
    if (hi == row.end()) hi = row.begin();
    double span = hi->first - lo->first;
    double off = f - lo->first;
    if (span <= 0) span += 360;
    if (off < 0) off += 360;
    // A gap wider than a quarter turn is not covered.
    if (span > 90 + sameangle || off > span) return std::nullopt;
    return lo->second + (hi->second - lo->second) * off / span;
}

}  // namespace

std::optional<double> modelgain(const ModelRows& m, double theta, double phi) {
    const auto& rows = m.rows;
    auto hi = std::lower_bound(rows.begin(), rows.end(), theta - sameangle,
                               [](const auto& row, double t) { return row.first < t; });
    if (hi != rows.end() && std::abs(hi->first - theta) <= sameangle) return along(hi->second, phi);
    if (hi == rows.begin() || hi == rows.end()) return std::nullopt;
    const auto lo = std::prev(hi);
    if (hi->first - lo->first > 90) return std::nullopt;
    const std::optional<double> below = along(lo->second, phi), above = along(hi->second, phi);
    if (!below || !above) return std::nullopt;
    return *below + (*above - *below) * (theta - lo->first) / (hi->first - lo->first);
}

std::optional<double> modelgain(const Model& model, Component component, double theta, double phi) {
    return modelgain(modelrows(model, component), theta, phi);
}

double modelpeak(const Model& model, Component component) {
    double top = -1e300;
    for (const ModelPoint& p : model.points) top = std::max(top, pick(p, component));
    return top;
}

}  // namespace plpview
