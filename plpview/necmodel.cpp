/*
 * Reads an antenna model's radiation pattern from nec2c's printed output or xnec2c's CSV, and
 * answers gain or field in any direction by interpolation. parsemodel picks the format, parses one
 * table per pattern block or frequency, keeps the tables at the frequency nearest the one asked
 * for and merges their points. arrange then folds every direction into θ 0 to 180 and φ 0 to 360,
 * scales the fields to the gains, and groups the points into rows of equal θ sorted by φ, each
 * with its usual step. around and along find up to four neighbouring points and their weights, or
 * a gap message, which modelgain and modelfield blend.
 */
#include "plpview/necmodel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string_view>

#include "angles/angles.h"
#include "numbers/readreal.h"
#include "plpview/plpfile.h"
#include "plpview/svg.h"
#include "numbers/decimals.h"

namespace plpview {
namespace {

const double pi = std::acos(-1.0);

// Angles closer than this are one angle: xnec2c writes 90 as 89.999999995.
constexpr double sameangle = 1e-4;

// Spacings are told apart to this much, so that a table's step is found among rounded angles.
constexpr double samestep = 1e-3;

// A line longer than this is no line of a pattern file; it is passed over whole.
constexpr std::size_t longestline = 4096;

// The nulls nec2c prints.
constexpr double nulldb = -999.99;

// Splits at '\n' and drops one trailing '\r', so "a\r\nb\n" gives "a" and "b"; a final newline
// adds no empty line, because the loop stops once `from` reaches the end.
std::vector<std::string_view> splitlines(const std::string& text) {
    std::vector<std::string_view> lines;
    const std::string_view all(text);
    std::size_t from = 0;
    while (from < all.size()) {
        std::size_t end = all.find('\n', from);
        if (end == std::string_view::npos) end = all.size();
        // An over-long line is kept as an empty view rather than dropped, so the index of each
        // later line still matches its place in the file, which the CSV reader's 1-based error
        // line number relies on.
        std::string_view line = end - from > longestline ? std::string_view() : all.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// With the space separator, runs of spaces and tabs count as one break and no empty words appear;
// with any other separator every field is kept, so "1,,3" gives "1", "" and "3".
std::vector<std::string_view> words(std::string_view line, char separator = ' ') {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool inword = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const bool end = i == line.size();
        const char c = end ? separator : line[i];
        const bool breaks = c == separator || (separator == ' ' && c == '\t');
        if (separator != ' ') {
            if (breaks) {
                // The end of the line acts as a last separator that closes the final field; it is
                // skipped only for an empty line, which gives no fields rather than one empty
                // field.
                if (!(end && line.empty())) out.push_back(line.substr(start, i - start));
                start = i + 1;
            }
            continue;
        }
        if (breaks && inword) out.push_back(line.substr(start, i - start));
        if (!breaks && !inword) start = i;
        inword = !breaks;
    }
    return out;
}

// The words of a row of a table, up to as many as `w` holds; how many there were (one more than
// it holds: too many).
std::size_t rowwords(std::string_view line, std::array<std::string_view, 13>& w) {
    // Fills the caller's fixed array without allocating; a 14th word stops the scan at once and
    // returns 14, which the nec2c reader's test for 11 or 12 words rejects.
    std::size_t count = 0, at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at == start) break;
        if (count == w.size()) return count + 1;
        w[count++] = line.substr(start, at - start);
    }
    return count;
}

// A number as the program reads every number it is given; an infinite one is no gain or angle.
std::optional<double> readnumber(std::string_view text) {
    // Infinite and NaN results are both dropped, so such a cell reads as no number.
    const std::optional<double> v = antscan::readreal(text);
    return v && std::isfinite(*v) ? v : std::nullopt;
}

// One pattern table: its frequency, the heading flags, and `phased`, which stays true only while
// every row gave usable field components.
struct Table {
    std::optional<double> mhz;
    bool majorminor = false, directive = false, phased = false;
    std::vector<ModelPoint> points;
};

// The field of nec2c's E(θ) and E(φ) (magnitude and phase in degrees) as a vector, taken at the
// angles as the table names them, before θ is brought into 0 to 180.
Field fieldof(double theta, double phi, double mtheta, double ptheta, double mphi, double pphi) {
    // θ̂ and φ̂ are the unit vectors of the spherical frame at (θ, φ), and E = Eθ θ̂ + Eφ φ̂ with
    // complex amplitudes. At θ 90 and φ 0, θ̂ is (0, 0, -1) and φ̂ is (0, 1, 0), so E is (0, Eφ,
    // -Eθ).
    const double t = theta * pi / 180, f = phi * pi / 180;
    const std::complex<double> et = std::polar(mtheta, ptheta * pi / 180), ef = std::polar(mphi, pphi * pi / 180);
    const std::array<double, 3> that = {std::cos(t) * std::cos(f), std::cos(t) * std::sin(f), -std::sin(t)};
    const std::array<double, 3> fhat = {-std::sin(f), std::cos(f), 0.0};
    return {et * that[0] + ef * fhat[0], et * that[1] + ef * fhat[1], et * that[2] + ef * fhat[2]};
}

// nec2c's output: each "RADIATION PATTERNS" heading starts a table of rows THETA PHI VERTC HORIZ
// TOTAL AXIAL TILT SENSE and the two field components (SENSE blank where both are zero: 11 words).
std::vector<Table> nec2ctables(const std::vector<std::string_view>& lines) {
    // The frequency is carried over from the latest line that holds "FREQUENCY" and a colon, so
    // each table takes the frequency printed above it.
    std::vector<Table> tables;
    std::optional<double> mhz;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.find("FREQUENCY") != std::string_view::npos && line.find(':') != std::string_view::npos) {
            const std::vector<std::string_view> w = words(line.substr(line.find(':') + 1));
            // A word after the colon that is not a number clears the frequency instead of keeping
            // the earlier one.
            if (!w.empty()) mhz = readnumber(w.front());
            continue;
        }
        if (line.find("RADIATION PATTERNS") == std::string_view::npos) continue;
        Table t;
        t.mhz = mhz;
        t.phased = true;
        std::size_t k = i + 1;
        // The headings, up to the units line.
        for (; k < lines.size() && k < i + 8; ++k) {
            if (lines[k].find("DIRECTIVE GAINS") != std::string_view::npos) t.directive = true;
            if (lines[k].find("MAJOR") != std::string_view::npos) t.majorminor = true;
            if (lines[k].find("DEGREES") != std::string_view::npos) break;
        }
        // Room for the rest of the file, so that a large table is not moved as it grows.
        t.points.reserve(lines.size() - std::min(lines.size(), k));
        for (++k; k < lines.size(); ++k) {
            std::array<std::string_view, 13> w;
            const std::size_t count = rowwords(lines[k], w);
            // A blank line, a heading, or a line with too many words ends the table.
            if (count != 12 && count != 11) break;
            std::array<double, 9> v{};
            // The first five columns are THETA, PHI, VERTC, HORIZ and TOTAL. Counting the last
            // four from the end finds E(θ) and E(φ), each as magnitude and phase, whether SENSE is
            // printed (12 words, columns 8 to 11) or blank (11 words, columns 7 to 10).
            const std::size_t columns[] = {0, 1, 2, 3, 4, count - 4, count - 3, count - 2, count - 1};
            std::size_t read = 0;
            for (; read < v.size(); ++read) {
                const std::optional<double> x = readnumber(w[columns[read]]);
                if (!x) break;
                v[read] = *x;
            }
            // A row with fewer than five leading numbers is not a data row, so the table ends
            // there.
            if (read < 5) break;
            ModelPoint p{v[0], v[1], v[2], v[3], v[4], {}};
            // A row without all four field numbers, or with a negative magnitude, keeps its gains
            // but clears `phased` for the whole table.
            if (read == v.size() && v[5] >= 0 && v[7] >= 0) {
                p.field = fieldof(v[0], v[1], v[5], v[6], v[7], v[8]);
            } else {
                t.phased = false;
            }
            t.points.push_back(p);
        }
        // The outer loop resumes at the line that ended the table, so a heading right after it
        // still starts a new table.
        i = k - 1;
        tables.push_back(std::move(t));
    }
    return tables;
}

// xnec2c's CSV: a header naming its columns (mhz, phi, theta, gain_total, gain_horiz, gain_vert ...).
std::vector<Table> xnec2ctables(const std::vector<std::string_view>& lines, const std::string& filename) {
    // Columns are found by name, so their order and any extra columns do not matter; a repeated
    // name maps to its last column. Rows are grouped by frequency in the order each frequency
    // first appears. These tables never set `phased`, so a CSV model carries no fields.
    const std::vector<std::string_view> head = words(lines.front(), ',');
    std::map<std::string, std::size_t, std::less<>> column;
    for (std::size_t c = 0; c < head.size(); ++c) column[std::string(head[c])] = c;
    for (const char* need : {"mhz", "phi", "theta", "gain_total", "gain_horiz", "gain_vert"}) {
        if (!column.count(need)) throw std::runtime_error(filename + ": its header has no column " + need);
    }
    std::map<double, Table> byfrequency;
    std::vector<double> order;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Blank lines are skipped. Any other row that lacks one of the six numbers throws, giving
        // its 1-based line number.
        if (lines[i].empty()) continue;
        const std::vector<std::string_view> w = words(lines[i], ',');
        auto at = [&](const char* name) -> std::optional<double> {
            // The lookup always succeeds, because every name asked for was checked in the header
            // above.
            const std::size_t c = column.find(name)->second;
            return c < w.size() ? readnumber(w[c]) : std::nullopt;
        };
        const auto mhz = at("mhz"), phi = at("phi"), theta = at("theta"), total = at("gain_total"),
                   horiz = at("gain_horiz"), vert = at("gain_vert");
        if (!mhz || !phi || !theta || !total || !horiz || !vert) {
            throw std::runtime_error(filename + ", line " + std::to_string(i + 1) + ": not a row of numbers");
        }
        if (!byfrequency.count(*mhz)) order.push_back(*mhz);
        Table& t = byfrequency[*mhz];
        t.mhz = *mhz;
        // The point's gains are taken in the order vertical, horizontal, total, matching the nec2c
        // reader, and its field is left empty.
        t.points.push_back({*theta, *phi, *vert, *horiz, *total, {}});
    }
    std::vector<Table> tables;
    for (const double f : order) tables.push_back(byfrequency[f]);
    return tables;
}

double pick(const ModelPoint& p, Component c) {
    return c == Component::vertical ? p.vertical : c == Component::horizontal ? p.horizontal : p.total;
}

// The sum of the squared magnitudes of the three complex components.
double power(const Field& e) { return std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2]); }

// The spacing most neighbours have (the smaller of equally common ones); 0 for none.
double commonstep(const std::vector<double>& spacings) {
    std::map<long long, std::size_t> count;
    for (const double s : spacings) ++count[std::llround(s / samestep)];
    long long best = 0;
    std::size_t most = 0;
    for (const auto& [step, n] : count) {
        if (n > most) best = step, most = n;
    }
    return static_cast<double>(best) * samestep;
}

// θ brought into 0 to 180 and φ into 0 to 360; the field scaled to the gains; the rows built.
void arrange(Model& model) {
    // A θ past 180 names the same direction as 360 - θ at φ + 180, so θ 200, φ 30 becomes θ 160, φ
    // 210. A φ just under 360 is snapped to 0 so that it joins the φ 0 point.
    double scale = 0, strongest = 0;
    for (ModelPoint& p : model.points) {
        double theta = antscan::wrap360(p.theta), phi = p.phi;
        if (theta > 180) theta = 360 - theta, phi += 180;
        p.theta = theta;
        p.phi = antscan::wrap360(phi);
        if (p.phi > 360 - sameangle) p.phi = 0;
        const double t = p.theta * pi / 180, f = p.phi * pi / 180;
        p.direction = {std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
        // The scale is set from the point of greatest field power, leaving out nec2c's null rows.
        // Scaling by 10^(total/10)/power makes that point's scaled power equal its linear gain.
        if (model.phased && p.total > nulldb && power(p.field) > strongest) {
            strongest = power(p.field);
            scale = std::pow(10.0, p.total / 10) / strongest;
        }
    }
    // This also covers a NaN scale. With no usable reference, every field is zeroed and the model
    // counts as unphased.
    if (!(scale > 0)) model.phased = false;
    for (ModelPoint& p : model.points) {
        for (std::complex<double>& c : p.field) c = model.phased ? c * std::sqrt(scale) : 0.0;
    }
    std::vector<std::size_t> order(model.points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Points are ordered by θ, with angles within `sameangle` treated as equal, then by φ; a new
    // row starts when θ moves by more than `sameangle`.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const ModelPoint &x = model.points[a], &y = model.points[b];
        return std::abs(x.theta - y.theta) > sameangle ? x.theta < y.theta : x.phi < y.phi;
    });
    for (const std::size_t i : order) {
        if (model.rows.empty() || std::abs(model.rows.back().theta - model.points[i].theta) > sameangle) {
            model.rows.push_back({model.points[i].theta, 0, {}});
        }
        model.rows.back().points.push_back(i);
    }
    std::vector<double> between;
    for (ModelRow& row : model.rows) {
        std::sort(row.points.begin(), row.points.end(),
                  [&](std::size_t a, std::size_t b) { return model.points[a].phi < model.points[b].phi; });
        std::vector<double> phis, spacings;
        for (const std::size_t i : row.points) {
            const double phi = model.points[i].phi;
            // φ values within `sameangle` of each other count once, so duplicate points do not add
            // zero spacings.
            if (phis.empty() || phi - phis.back() > sameangle) phis.push_back(phi);
        }
        for (std::size_t k = 1; k < phis.size(); ++k) spacings.push_back(phis[k] - phis[k - 1]);
        // The wrap-around spacing from the last φ back to the first is added, so a row at 0, 15,
        // …, 345 also has a spacing of 15 across 360.
        if (phis.size() > 1) spacings.push_back(phis.front() + 360 - phis.back());
        row.step = commonstep(spacings);
        // The previous row is reached by pointer arithmetic on the vector's elements; the spacings
        // between θ rows give the model's θ step.
        if (&row != &model.rows.front()) between.push_back(row.theta - (&row - 1)->theta);
    }
    model.thetastep = commonstep(between);
    // The peak is the point with the highest total gain; on a tie, the earlier index is kept.
    for (std::size_t i = 0; i < model.points.size(); ++i) {
        if (model.points[i].total > model.points[model.peak].total) model.peak = i;
    }
}

std::string degrees(double v) { return antscan::degreestext(v) + (v == 1 ? " degree" : " degrees"); }

bool atpole(double theta) { return theta < sameangle || theta > 180 - sameangle; }

// Along one row, round the circle in φ: one or two points and their weights.
Around along(const Model& model, const ModelRow& row, double phi, bool anyphiatpole) {
    // When every φ at a pole means the same direction, the row's first point stands for all of
    // them.
    Around a;
    const auto& pts = row.points;
    auto phiof = [&](std::size_t k) { return model.points[pts[k]].phi; };
    if (anyphiatpole && atpole(row.theta)) {
        a.count = 1, a.point[0] = pts.front(), a.weight[0] = 1;
        return a;
    }
    const double f = antscan::wrap360(phi);
    std::size_t hi = static_cast<std::size_t>(
        std::lower_bound(pts.begin(), pts.end(), f - sameangle,
                         [&](std::size_t i, double v) { return model.points[i].phi < v; }) - pts.begin());
    // An exact match is looked for at `hi` and also at index 0, because a φ just under 360 lies
    // within `sameangle` of a point at 0 across the wrap.
    for (const std::size_t k : {hi, std::size_t(0)}) {
        if (k < pts.size() && std::abs(std::remainder(phiof(k) - f, 360.0)) <= sameangle) {
            a.count = 1, a.point[0] = pts[k], a.weight[0] = 1;
            return a;
        }
    }
    // A row with a single distinct φ has step 0 and cannot be interpolated.
    if (row.step <= 0) return a;
    // The neighbours either side, across 0/360 where the row goes round.
    const std::size_t lo = hi == 0 ? pts.size() - 1 : hi - 1;
    if (hi == pts.size()) hi = 0;
    double span = phiof(hi) - phiof(lo), off = f - phiof(lo);
    if (span <= 0) span += 360;
    if (off < 0) off += 360;
    if (span > row.step + samestep) {
        a.gap = "from phi " + antscan::degreestext(phiof(lo)) + " to " + antscan::degreestext(phiof(lo) + span) +
                " degrees at theta " + antscan::degreestext(row.theta) + ", wider than the table's step of " +
                degrees(row.step);
        return a;
    }
    // A gap wider than a quarter turn is not covered.
    if (span > 90 + sameangle || off > span) return a;
    a.count = 2;
    a.point = {pts[lo], pts[hi], 0, 0};
    a.weight = {1 - off / span, off / span, 0, 0};
    return a;
}

}  // namespace

// A first line starting "mhz," marks the CSV format. Otherwise "RADIATION PATTERNS" anywhere marks
// nec2c. Text that mentions NEC or FREQUENCY without a table gets its own error.
Model parsemodel(const std::string& text, const std::string& filename, std::optional<double> mhz) {
    const std::vector<std::string_view> lines = splitlines(text);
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
    for (const Table& t : tables) {
        if (t.mhz && std::find(model.frequencies.begin(), model.frequencies.end(), *t.mhz) == model.frequencies.end()) {
            model.frequencies.push_back(*t.mhz);
        }
        if (mhz && t.mhz && (!chosen || std::abs(*t.mhz - *mhz) < std::abs(*chosen - *mhz))) chosen = t.mhz;
    }
    model.mhz = chosen;
    model.phased = true;
    for (Table& t : tables) {
        // Optionals compare equal when both are empty, so tables with no known frequency are
        // merged together.
        if (t.mhz != chosen) continue;
        model.majorminor = model.majorminor || t.majorminor;
        model.directive = model.directive || t.directive;
        // Every merged table must be phased for the model to count as phased.
        model.phased = model.phased && t.phased;
        if (model.points.empty()) {
            model.points = std::move(t.points);
        } else {
            model.points.insert(model.points.end(), t.points.begin(), t.points.end());
        }
    }
    if (model.points.size() < 2) {
        throw std::runtime_error(filename + ": its pattern table gives fewer than 2 directions");
    }
    arrange(model);
    return model;
}

Model readmodel(const std::string& path, std::optional<double> mhz) { return parsemodel(readinput(path), path, mhz); }

// The first note appears only when no frequency was asked for and several exist. The second
// appears on a relative difference above 0.1%: asked 144 and model 145 differ by 1, which is more
// than 0.144.
std::vector<std::string> frequencynotes(const Model& model, std::optional<double> asked) {
    std::vector<std::string> notes;
    if (!asked && model.frequencies.size() > 1 && model.mhz) {
        std::string list;
        for (const double f : model.frequencies) list += (list.empty() ? "" : ", ") + number(f, 3);
        notes.push_back("The model holds " + std::to_string(model.frequencies.size()) + " frequencies (" + list +
                        " MHz) and none was chosen: the first, " + number(*model.mhz, 3) +
                        " MHz, is used (--frequency MHZ chooses)");
    }
    if (asked && model.mhz && std::abs(*model.mhz - *asked) > 1e-3 * *asked) {
        notes.push_back("The model is at " + number(*model.mhz, 3) + " MHz, the measurement at " + number(*asked, 3) + " MHz");
    }
    return notes;
}

// The row search starts `sameangle` below θ, so a row within tolerance is used on its own through
// along. A θ outside the table's rows gives an empty result with no gap message.
Around around(const Model& model, double theta, double phi, bool anyphiatpole) {
    const auto& rows = model.rows;
    auto hi = std::lower_bound(rows.begin(), rows.end(), theta - sameangle,
                               [](const ModelRow& row, double t) { return row.theta < t; });
    if (hi != rows.end() && std::abs(hi->theta - theta) <= sameangle) return along(model, *hi, phi, anyphiatpole);
    if (hi == rows.begin() || hi == rows.end()) return {};
    const auto lo = std::prev(hi);
    const double span = hi->theta - lo->theta;
    Around a;
    if (span > model.thetastep + samestep) {
        // A row missing in theta is missing at every phi: the table's own angles name it.
        a.gap = "from theta " + antscan::degreestext(lo->theta) + " to " + antscan::degreestext(hi->theta) +
                " degrees, wider than the table's step of " + degrees(model.thetastep);
        return a;
    }
    // A θ gap over 90 degrees gives no point and no message; this is reached only when the θ step
    // itself is that wide.
    if (span > 90) return a;
    const Around below = along(model, *lo, phi, anyphiatpole), above = along(model, *hi, phi, anyphiatpole);
    if (!below.count || !above.count) {
        // The message comes from the row that failed; when both rows failed, it is the lower
        // row's.
        a.gap = below.count ? above.gap : below.gap;
        return a;
    }
    // Between rows at 30 and 45, θ 35 gives w = 1/3, so the lower row's weights are scaled by 2/3
    // and the upper row's by 1/3, for up to four points.
    const double w = (theta - lo->theta) / span;
    for (std::size_t k = 0; k < below.count; ++k) a.point[a.count] = below.point[k], a.weight[a.count++] = below.weight[k] * (1 - w);
    for (std::size_t k = 0; k < above.count; ++k) a.point[a.count] = above.point[k], a.weight[a.count++] = above.weight[k] * w;
    return a;
}

// Gains are blended in dB. A pole row is interpolated in φ like any other row, since anyphiatpole
// is false here.
std::optional<double> modelgain(const Model& model, Component component, double theta, double phi) {
    const Around a = around(model, theta, phi, false);
    if (!a.count) return std::nullopt;
    double g = 0;
    for (std::size_t k = 0; k < a.count; ++k) g += a.weight[k] * pick(model.points[a.point[k]], component);
    return g;
}

std::optional<Field> modelfield(const Model& model, double theta, double phi) {
    // At a pole the field is taken from one point for every φ, since anyphiatpole is true here.
    const Around a = around(model, theta, phi, true);
    if (!a.count) return std::nullopt;
    // Each neighbour's field first brought into phase with the strongest of them: a phase common to
    // the three components (the path from the model's origin, for an antenna away from it) turns
    // fast with direction and means nothing to the power, but would cancel in a plain average.
    std::size_t strongest = 0;
    for (std::size_t k = 1; k < a.count; ++k) {
        if (power(model.points[a.point[k]].field) > power(model.points[a.point[strongest]].field)) strongest = k;
    }
    const Field& reference = model.points[a.point[strongest]].field;
    Field e{};
    for (std::size_t k = 0; k < a.count; ++k) {
        const Field& f = model.points[a.point[k]].field;
        // `turn` is the unit phase that makes this field's overlap with the reference real and
        // positive. A field with zero overlap is added unturned.
        const std::complex<double> overlap = f[0] * std::conj(reference[0]) + f[1] * std::conj(reference[1]) + f[2] * std::conj(reference[2]);
        const std::complex<double> turn = std::abs(overlap) > 0 ? std::conj(overlap) / std::abs(overlap) : 1.0;
        for (std::size_t c = 0; c < 3; ++c) e[c] += a.weight[k] * f[c] * turn;
    }
    return e;
}

// The starting value is returned only for an empty model, which parsemodel never builds, since it
// needs at least two points.
double modelpeak(const Model& model, Component component) {
    double top = -1e300;
    for (const ModelPoint& p : model.points) top = std::max(top, pick(p, component));
    return top;
}

// The power received by the real polarisation vector `p`: the squared magnitude of the field's
// projection onto it.
double received(const Field& field, const std::array<double, 3>& p) {
    return std::norm(field[0] * p[0] + field[1] * p[1] + field[2] * p[2]);
}

double gainof(const Field& field, const std::array<double, 3>& p) {
    const double power = received(field, p);
    // No power, or a gain below nec2c's null, is reported as that null value.
    return power > 0 ? std::max(nulldb, 10 * std::log10(power)) : nulldb;
}

}  // namespace plpview
