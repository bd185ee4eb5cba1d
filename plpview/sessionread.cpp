#include "plpview/sessionread.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "analyser/readreal.h"
#include "plpview/plpfile.h"

namespace plpview {
namespace {

constexpr std::size_t longestline = 4096;

std::optional<double> number(const std::string& text) {
    const std::optional<double> v = antscan::readreal(text);
    return v && std::isfinite(*v) ? v : std::nullopt;
}

std::vector<std::string> cells(const std::string& line) {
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

}  // namespace

std::string SessionCut::label() const {
    std::string text = kind;
    if (kind == "azimuth") {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", std::round(meanelevation() * 10) / 10);
        text += std::string(", elevation ") + buf;
    }
    if (!polarisation.empty()) text += ", " + polarisation;
    return text;
}

double SessionCut::meanelevation() const {
    double sum = 0;
    for (const double e : elevation) sum += e;
    return elevation.empty() ? 0 : sum / static_cast<double>(elevation.size());
}

std::optional<double> Session::mhz() const {
    const auto it = header.find("frequency");
    return it == header.end() ? std::nullopt : number(it->second);
}

bool lookslikesession(const std::string& text) {
    const std::size_t at = text.find(sessioncolumns);
    return at != std::string::npos && at < 8192 && (at == 0 || text[at - 1] == '\n');
}

Session parsesession(const std::string& text, const std::string& filename) {
    Session s;
    bool columns = false;
    std::size_t from = 0;
    for (int lineno = 1; from < text.size(); ++lineno) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string where = filename + ", line " + std::to_string(lineno) + ": ";
        if (end - from > longestline) throw std::runtime_error(where + "a line too long for a session file");
        std::string line = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!columns) {
            if (line.rfind("# ", 0) == 0) {
                const std::size_t colon = line.find(": ");
                if (colon != std::string::npos) s.header[line.substr(2, colon - 2)] = line.substr(colon + 2);
                continue;
            }
            if (line != sessioncolumns) throw std::runtime_error(where + "expected the column line \"" + sessioncolumns + "\"");
            columns = true;
            continue;
        }
        const std::vector<std::string> c = cells(line);
        if (c.size() != 8) throw std::runtime_error(where + "a row needs 8 cells, not " + std::to_string(c.size()));
        const auto cut = number(c[0]), az = number(c[3]), el = number(c[4]), angle = number(c[5]), value = number(c[7]);
        if (!cut || !az || !el || !angle || !value || *value < 0 || (c[1] != "azimuth" && c[1] != "vertical") ||
            *cut < 1 || *cut > 10000 || *cut != std::floor(*cut)) {
            throw std::runtime_error(where + "not a row of a session file");
        }
        if (s.cuts.empty() || s.cuts.back().number != static_cast<int>(*cut)) {
            if (!s.cuts.empty() && s.cuts.back().number > static_cast<int>(*cut)) {
                throw std::runtime_error(where + "cut " + c[0] + " comes after cut " + std::to_string(s.cuts.back().number));
            }
            s.cuts.push_back({static_cast<int>(*cut), c[1], c[2], {}, {}, {}, {}});
        }
        SessionCut& sc = s.cuts.back();
        if (!sc.angle.empty() && *angle <= sc.angle.back()) throw std::runtime_error(where + "the angles of a cut must grow");
        sc.azimuth.push_back(*az);
        sc.elevation.push_back(*el);
        sc.angle.push_back(*angle);
        sc.value.push_back(*value);
    }
    if (!columns) throw std::runtime_error(filename + " has no column line \"" + sessioncolumns + "\"");
    if (s.cuts.empty()) throw std::runtime_error(filename + " holds no cut");
    for (const SessionCut& c : s.cuts) {
        if (c.value.size() < 2) throw std::runtime_error(filename + ": cut " + std::to_string(c.number) + " has fewer than 2 values");
    }
    return s;
}

Session readsession(const std::string& path) { return parsesession(readinput(path), path); }

}  // namespace plpview
