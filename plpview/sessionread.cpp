/*
 * Reads a session file into a Session. parsesession() takes the rows that readsessiontable() reads
 * leniently and checks each one. It groups consecutive rows by cut number into per-cut series
 * (angle, value, rotator azimuth and elevation, which are NaN without a rotator, and dBm). It then
 * checks that each cut ends at the scan angle its kind should have. The SessionCut and Session
 * members answer from those series and the header; verticalangles() places a rotated vertical
 * cut's readings, and lookslikesession() recognises a session by its first line.
 */
#include "plpview/sessionread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "angles/angles.h"
#include "numbers/readreal.h"
#include "plotfile/sessionfile.h"
#include "plpview/plpfile.h"

namespace plpview {
namespace {

const double pi = std::acos(-1.0);

std::optional<double> number(const std::string& text) {
    const std::optional<double> v = antscan::readreal(text);
    // Infinities and NaN parsed from text are refused, so every number read here is finite.
    return v && std::isfinite(*v) ? v : std::nullopt;
}

// A number as the messages show it: "120", "179.5".
std::string shown(double v) {
    char buf[32];
    // %g gives the shortest form: 120 as "120", 179.5 as "179.5".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::vector<std::string> cells(const std::string& line) {
    // Starting with one empty cell means an empty line gives one cell and "a,,b" gives three;
    // nothing is trimmed or unquoted.
    std::vector<std::string> out(1);
    for (const char c : line) {
        if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The scan angle of each kind of cut, from the header's "angles": "azimuth 360, vertical 360", or
// a bare number (older sessions), the azimuth cuts' angle beside a vertical cut of 180.
std::map<std::string, double> scanangles(const Session& s) {
    std::map<std::string, double> out;
    const auto it = s.header.find("angles");
    if (it == s.header.end()) return out;
    // A bare number sets the azimuth cuts' angle, and vertical cuts are then held to 180.
    if (const std::optional<double> bare = number(it->second)) return {{"azimuth", *bare}, {"vertical", 180}};
    for (std::string part : cells(it->second)) {
        // After leading spaces are stripped, " vertical 360" gives key "vertical" and 360. Parts
        // without a space or a readable number are skipped.
        part.erase(0, part.find_first_not_of(' '));
        const std::size_t space = part.find(' ');
        if (space == std::string::npos) continue;
        if (const std::optional<double> v = number(part.substr(space + 1))) out[part.substr(0, space)] = *v;
    }
    return out;
}

}  // namespace

std::string SessionCut::label() const {
    std::string text = kind;
    if (kind == "azimuth" && elevationmeasured()) {
        char buf[32];
        // Rounded to one decimal, and %g drops trailing zeros: 12.34 shows as "12.3", 5.0 as "5".
        std::snprintf(buf, sizeof buf, "%g", std::round(meanelevation() * 10) / 10);
        text += std::string(", elevation ") + buf;
    }
    if (!polarisation.empty()) text += ", " + polarisation;
    return text;
}

double SessionCut::meanelevation() const {
    double sum = 0;
    std::size_t n = 0;
    for (const double e : elevation) {
        // Rows without a rotator carry NaN and are left out; with none measured the mean is 0.
        if (std::isnan(e)) continue;
        sum += e;
        ++n;
    }
    return n ? sum / static_cast<double>(n) : 0;
}

bool SessionCut::elevationmeasured() const {
    return std::any_of(elevation.begin(), elevation.end(), [](double e) { return !std::isnan(e); });
}

std::optional<double> Session::mhz() const {
    const auto it = header.find("frequency");
    return it == header.end() ? std::nullopt : number(it->second);
}

std::optional<double> Session::start() const {
    if (const auto it = header.find("start"); it != header.end()) return number(it->second);
    for (const SessionCut& c : cuts) {
        // Without a header entry, the first azimuth cut with rotator readings gives the start: its
        // first azimuth less its first angle, so azimuth 95 at angle 5 gives 90.
        if (c.kind == "azimuth" && c.azimuthmeasured()) return c.azimuth.front() - c.angle.front();
    }
    return std::nullopt;
}

std::vector<std::string> Session::polarisations() const {
    std::vector<std::string> out;
    for (const SessionCut& c : cuts) {
        // Kept in first-seen order, each once, an empty polarisation included.
        if (std::find(out.begin(), out.end(), c.polarisation) == out.end()) out.push_back(c.polarisation);
    }
    return out;
}

std::optional<double> SessionCut::valueat(double at) const {
    // Outside the cut's angles, with 1e-9 tolerance, there is no value. Angles strictly grow
    // (parsesession requires it), so lower_bound finds the first angle not below `at`.
    if (at < angle.front() - 1e-9 || at > angle.back() + 1e-9) return std::nullopt;
    const auto hi = std::lower_bound(angle.begin(), angle.end(), at);
    // Within the tolerance below the first angle or above the last, the end value is returned.
    if (hi == angle.begin()) return value.front();
    if (hi == angle.end()) return value.back();
    const auto k = static_cast<std::size_t>(hi - angle.begin());
    const double w = (at - angle[k - 1]) / (angle[k] - angle[k - 1]);
    // Linear between neighbours: angles 10 and 20 with values 1 and 3 give 2 at 15.
    return value[k - 1] + w * (value[k] - value[k - 1]);
}

std::string SessionCut::name() const { return "cut " + std::to_string(number) + " (" + label() + ")"; }

std::vector<double> verticalangles(const Session& session, const SessionCut& cut) {
    // A full-turn cut, or one without rotator azimuth and elevation, keeps its own angles.
    if (cut.scan() >= 359.9 || !cut.azimuthmeasured() || !cut.elevationmeasured()) return cut.angle;
    const double start = session.start().value_or(0);
    std::vector<double> out;
    for (std::size_t i = 0; i < cut.angle.size(); ++i) {
        const double a = (cut.azimuth[i] - start) * pi / 180, e = cut.elevation[i] * pi / 180;
        // This is the elevation while the rotator faces within 90 degrees of the start, and 180
        // degrees round otherwise. Elevation 30 gives 30 facing the start and -150 facing away.
        double down = std::atan2(std::sin(e) * std::cos(a), std::cos(e) * std::cos(a)) * 180 / pi;
        if (out.empty()) {
            down = antscan::wrap360(down);
        } else {
            // Each later angle is unwrapped to within 180 of the one before, so the series keeps
            // rising without a jump at 360; only the first is put in 0..360.
            down = out.back() + std::remainder(down - out.back(), 360.0);
        }
        out.push_back(down);
    }
    return out;
}

bool lookslikesession(const std::string& text) {
    const std::size_t from = text.find_first_not_of("\r\n");
    if (from == std::string::npos) return false;
    // The first non-blank line, without a trailing carriage return.
    std::string first = text.substr(from, std::min(text.find('\n', from), text.size()) - from);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    const std::vector<std::string> names = cells(first);
    // Either a heading starting "# " or a header row with a cell exactly "cut".
    return first.rfind("# ", 0) == 0 || std::find(names.begin(), names.end(), "cut") != names.end();
}

Session parsesession(const std::string& text, const std::string& filename) {
    using antscan::SessionColumn;
    const antscan::SessionFile table = antscan::readsessiontable(text, filename, antscan::SessionReading::lenient);
    Session s;
    s.file = filename;
    for (const auto& [key, value] : table.header) s.header[key] = value;
    for (const antscan::SessionTableRow& c : table.rows) {
        const std::string where = filename + ", line " + std::to_string(c.line) + ": ";
        const auto cut = number(c[SessionColumn::cut]), az = number(c[SessionColumn::azimuth]),
                   el = number(c[SessionColumn::elevation]), angle = number(c[SessionColumn::angle]),
                   value = number(c[SessionColumn::value]);
        const std::string& kind = c[SessionColumn::kind];
        // Without a rotator a row has neither its azimuth nor its elevation.
        const bool unplaced = c[SessionColumn::azimuth].empty() && c[SessionColumn::elevation].empty();
        // A row must have an integer cut from 1 to 10000, an angle, a non-negative value, kind
        // azimuth or vertical, and both rotator numbers unless it has neither.
        if (!cut || (!unplaced && (!az || !el)) || !angle || !value || *value < 0 || (kind != "azimuth" && kind != "vertical") ||
            *cut < 1 || *cut > 10000 || *cut != std::floor(*cut)) {
            throw std::runtime_error(where + "not a row of a session file");
        }
        // A new cut starts when the number changes. Numbers may only rise, so all of a cut's rows
        // must be together.
        if (s.cuts.empty() || s.cuts.back().number != static_cast<int>(*cut)) {
            if (!s.cuts.empty() && s.cuts.back().number > static_cast<int>(*cut)) {
                throw std::runtime_error(where + "cut " + c[SessionColumn::cut] + " comes after cut " +
                                         std::to_string(s.cuts.back().number));
            }
            s.cuts.push_back({static_cast<int>(*cut), kind, c[SessionColumn::polarisation], {}, {}, {}, {}, {}});
        }
        SessionCut& sc = s.cuts.back();
        // Angles must strictly grow within a cut; valueat() relies on this.
        if (!sc.angle.empty() && *angle <= sc.angle.back()) throw std::runtime_error(where + "the angles of a cut must grow");
        // The cut's first row decides for all of them whether rotator readings are given, with NaN
        // azimuth marking none.
        if (!sc.azimuth.empty() && std::isnan(sc.azimuth.back()) != unplaced) {
            throw std::runtime_error(where + "a cut's rows must all give the rotator's azimuth and elevation, or none");
        }
        const double nan = std::nan("");
        sc.azimuth.push_back(unplaced ? nan : *az);
        sc.elevation.push_back(unplaced ? nan : *el);
        // dBm is optional: an empty or unreadable cell becomes NaN.
        sc.dbm.push_back(number(c[SessionColumn::dbm]).value_or(nan));
        sc.angle.push_back(*angle);
        sc.value.push_back(*value);
    }
    if (s.cuts.empty()) throw std::runtime_error(filename + " holds no cut");
    const std::map<std::string, double> scans = scanangles(s);
    for (const SessionCut& c : s.cuts) {
        if (c.value.size() < 2) throw std::runtime_error(filename + ": cut " + std::to_string(c.number) + " has fewer than 2 values");
        const auto scan = scans.find(c.kind);
        // With a header angle for the kind, the cut's scan must match it within 0.01; without one,
        // 180 or 360 is accepted.
        const bool whole = scan != scans.end() ? std::abs(c.scan() - scan->second) < 0.01
                                               : std::abs(c.scan() - 180) < 0.01 || std::abs(c.scan() - 360) < 0.01;
        if (!whole) {
            throw std::runtime_error(filename + ", " + c.name() + ": the cut ends at angle " + shown(c.scan()) + ", not " +
                                     (scan != scans.end() ? shown(scan->second) : std::string("180 or 360")));
        }
    }
    return s;
}

// readinput() throws naming the file when it cannot be opened.
Session readsession(const std::string& path) { return parsesession(readinput(path), path); }

}  // namespace plpview
