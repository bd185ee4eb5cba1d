#include "plotfile/sessionfile.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "console/console.h"
#include "plotfile/plotfile.h"

namespace antscan {
namespace {

// A header value on one line: line ends inside it would start a line of their own.
std::string oneline(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

std::string fixed(double value, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string shortest(double value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::string sessiontext(const SessionHeader& h, const std::vector<SessionRow>& rows) {
    std::string text;
    auto line = [&](const std::string& s) {
        text += tosystemtext(s);
        text += "\r\n";
    };
    const std::pair<const char*, const std::string*> keys[] = {
        {"frequency", &h.frequency}, {"date", &h.date},   {"mycall", &h.mycall}, {"antenna", &h.antenna},
        {"elements", &h.elements},   {"angles", &h.angles}, {"trot", &h.trot},   {"norm", &h.norm},
        {"analyser", &h.analyser},   {"rotator", &h.rotator},   {"start", &h.start}};
    for (const auto& [key, value] : keys) line(std::string("# ") + key + ": " + oneline(*value));
    const std::pair<const char*, const std::string*> optional[] = {
        {"noise", &h.noise}, {"plan", &h.plan}, {"cuts", &h.cuts}, {"measured", &h.measured}};
    for (const auto& [key, value] : optional) {
        if (!value->empty()) line(std::string("# ") + key + ": " + oneline(*value));
    }
    line(sessioncolumns);
    for (const SessionRow& r : rows) {
        line(std::to_string(r.cut) + "," + r.kind + "," + (r.polarisation ? std::string(1, r.polarisation) : "") + "," +
             (r.azimuth ? fixed(*r.azimuth, "%.2f") : "") + "," + (r.elevation ? fixed(*r.elevation, "%.2f") : "") +
             "," + shortest(r.angle) + "," + (r.dbm ? shortest(*r.dbm) : "") + "," + formatreal(r.value));
    }
    return text;
}

const std::string* SessionFile::value(const std::string& key) const {
    for (const auto& [k, v] : header) {
        if (k == key) return &v;
    }
    return nullptr;
}

SessionFile parsesessionfile(const std::string& text, const std::string& name) {
    SessionFile file;
    std::size_t pos = 0;
    int lineno = 0;
    bool columns = false;
    while (pos < text.size()) {
        ++lineno;
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            throw std::runtime_error(name + " ends in the middle of line " + std::to_string(lineno));
        }
        const std::string line = fromsystemtext(text.substr(pos, end - pos));
        pos = end + 2;
        if (!columns && line.rfind("# ", 0) == 0) {
            const std::size_t colon = line.find(": ");
            if (colon == std::string::npos) throw std::runtime_error(name + ": line " + std::to_string(lineno) + " is not a header line");
            file.header.emplace_back(line.substr(2, colon - 2), line.substr(colon + 2));
        } else if (!columns) {
            if (line != sessioncolumns) throw std::runtime_error(name + ": line " + std::to_string(lineno) + " is not the column line");
            columns = true;
        } else {
            std::vector<std::string> cells;
            std::size_t from = 0;
            for (;;) {
                const std::size_t comma = line.find(',', from);
                cells.push_back(line.substr(from, comma - from));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            if (cells.size() != 8) throw std::runtime_error(name + ": line " + std::to_string(lineno) + " does not hold 8 cells");
            file.rows.push_back(std::move(cells));
        }
    }
    if (!columns) throw std::runtime_error(name + " holds no column line");
    return file;
}

std::string sessionfilename(const std::string& path, const std::string& testname) {
    return path + testname + "-session.csv";
}

}  // namespace antscan
