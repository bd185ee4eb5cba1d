/*
 * Writes and reads session files: "# key: value" header lines, one column line, then one
 * comma-separated line per row. sessiontext builds the text in the system's text encoding with
 * CRLF line ends. readsessiontable picks one of two readers. The strict reader wants exactly that
 * shape. The lenient one accepts blank lines, LF ends, and extra or reordered columns, and maps
 * each row into the fixed order of sessioncolumns.
 */
#include "plotfile/sessionfile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "numbers/formatreal.h"
#include "text/systemtext.h"

namespace antscan {
namespace {

// A header value on one line: line ends inside it would start a line of their own.
std::string oneline(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// format must take one double; snprintf never writes past buf and cuts a longer result short.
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
    // These eleven keys are written in every file, in this order, even when empty.
    const std::pair<const char*, const std::string*> keys[] = {
        {"frequency", &h.frequency}, {"date", &h.date},   {"mycall", &h.mycall}, {"antenna", &h.antenna},
        {"elements", &h.elements},   {"angles", &h.angles}, {"trot", &h.trot},   {"norm", &h.norm},
        {"analyser", &h.analyser},   {"rotator", &h.rotator},   {"start", &h.start}};
    for (const auto& [key, value] : keys) line(std::string("# ") + key + ": " + oneline(*value));
    // These four are written only when they hold a value.
    const std::pair<const char*, const std::string*> optional[] = {
        {"noise", &h.noise}, {"plan", &h.plan}, {"cuts", &h.cuts}, {"measured", &h.measured}};
    for (const auto& [key, value] : optional) {
        if (!value->empty()) line(std::string("# ") + key + ": " + oneline(*value));
    }
    line(sessioncolumns);
    for (const SessionRow& r : rows) {
        // Absent optional values leave empty cells, so every row keeps the same number of commas;
        // azimuth 12.5 prints as "12.50".
        line(std::to_string(r.cut) + "," + r.kind + "," + (r.polarisation ? std::string(1, r.polarisation) : "") + "," +
             (r.azimuth ? fixed(*r.azimuth, "%.2f") : "") + "," + (r.elevation ? fixed(*r.elevation, "%.2f") : "") +
             "," + shortest(r.angle) + "," + (r.dbm ? shortest(*r.dbm) : "") + "," + formatreal(r.value));
    }
    return text;
}

// Returns the first entry with this key, or null; with a duplicate key the later entries are never
// found.
const std::string* SessionFile::value(const std::string& key) const {
    for (const auto& [k, v] : header) {
        if (k == key) return &v;
    }
    return nullptr;
}

namespace {

// The lenient reader refuses a longer line before copying it; the length counts a trailing CR.
constexpr std::size_t longestline = 4096;

// Splits at every comma without quoting: n commas give n+1 cells, an empty line gives one empty
// cell, and a trailing comma gives an empty last cell.
std::vector<std::string> cellsof(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = line.find(',', from);
        cells.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos) return cells;
        from = comma + 1;
    }
}

// Built from sessioncolumns on first use, then shared.
const std::vector<std::string>& columnnames() {
    static const std::vector<std::string> names = cellsof(sessioncolumns);
    return names;
}

// Every line must end in CRLF. Header lines count only before the column line, which must equal
// sessioncolumns exactly, and each later line must hold sessioncolumncount cells. Empty text has
// no column line and throws.
SessionFile readstrict(const std::string& text, const std::string& name) {
    SessionFile file;
    std::size_t pos = 0;
    int lineno = 0;
    bool columns = false;
    while (pos < text.size()) {
        ++lineno;
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            // A last line without CRLF means the text was cut short.
            throw std::runtime_error(name + " ends in the middle of line " + std::to_string(lineno));
        }
        const std::string line = fromsystemtext(text.substr(pos, end - pos));
        pos = end + 2;
        // Once the column line is passed, a line starting "# " is read as a row.
        if (!columns && line.rfind("# ", 0) == 0) {
            const std::size_t colon = line.find(": ");
            if (colon == std::string::npos) throw std::runtime_error(name + ": line " + std::to_string(lineno) + " is not a header line");
            file.header.emplace_back(line.substr(2, colon - 2), line.substr(colon + 2));
        } else if (!columns) {
            if (line != sessioncolumns) throw std::runtime_error(name + ": line " + std::to_string(lineno) + " is not the column line");
            columns = true;
        } else {
            std::vector<std::string> cells = cellsof(line);
            if (cells.size() != sessioncolumncount) {
                throw std::runtime_error(name + ": line " + std::to_string(lineno) + " does not hold 8 cells");
            }
            SessionTableRow row;
            std::move(cells.begin(), cells.end(), row.cells.begin());
            row.line = lineno;
            file.rows.push_back(std::move(row));
        }
    }
    if (!columns) throw std::runtime_error(name + " holds no column line");
    return file;
}

// Lines may end in LF or CRLF, and blank lines are skipped. A header line without a value is
// dropped. The column line may hold extra columns or another order: column[k] records where the
// k-th name of sessioncolumns stands, so that rows come back in the fixed order. Each row must
// have as many cells as the column line.
SessionFile readlenient(const std::string& text, const std::string& filename) {
    SessionFile file;
    std::vector<std::size_t> column;  // where each column stands in a row
    std::size_t width = 0;            // cells a row has
    int lineno = 1;
    for (std::size_t from = 0; from < text.size(); ++lineno) {
        std::size_t end = text.find('\n', from);
        const bool ended = end != std::string::npos;
        if (!ended) end = text.size();
        const std::string where = filename + ", line " + std::to_string(lineno) + ": ";
        if (end - from > longestline) throw std::runtime_error(where + "a line too long for a session file");
        std::string line = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (column.empty()) {
            if (line.rfind("# ", 0) == 0) {
                const std::size_t colon = line.find(": ");
                // "# rotator: " says there was none: the same as no line.
                if (colon != std::string::npos && line.find_first_not_of(' ', colon + 2) != std::string::npos) {
                    file.header.emplace_back(line.substr(2, colon - 2), line.substr(colon + 2));
                }
                continue;
            }
            const std::vector<std::string> names = cellsof(line);
            // A line without a "cut" cell is refused as not being the column line at all; with
            // "cut" present, each missing column gets its own message.
            if (std::find(names.begin(), names.end(), "cut") == names.end()) {
                throw std::runtime_error(where + "expected the column line \"" + sessioncolumns + "\"");
            }
            width = names.size();
            for (const std::string& needed : columnnames()) {
                const auto at = std::find(names.begin(), names.end(), needed);
                if (at == names.end()) {
                    throw std::runtime_error(where + "the column line has no \"" + needed + "\" column (expected \"" +
                                             sessioncolumns + "\")");
                }
                // If a file's column line has one extra column before all the others, each entry
                // here is one more than the name's position in sessioncolumns.
                column.push_back(static_cast<std::size_t>(at - names.begin()));
            }
            continue;
        }
        // Only a row lacks its line end here; a header or column line without one at the end of
        // the text is accepted.
        if (!ended) throw std::runtime_error(where + "the last row has no line end: the file is cut short");
        const std::vector<std::string> cells = cellsof(line);
        if (cells.size() != width) {
            throw std::runtime_error(where + "a row needs " + std::to_string(width) + " cells, not " + std::to_string(cells.size()));
        }
        SessionTableRow row;
        for (std::size_t k = 0; k < column.size(); ++k) row.cells[k] = cells[column[k]];
        row.line = lineno;
        file.rows.push_back(std::move(row));
    }
    // Text holding only header lines, or empty text, throws here.
    if (column.empty()) throw std::runtime_error(filename + " has no column line \"" + sessioncolumns + "\"");
    return file;
}

}  // namespace

SessionFile readsessiontable(const std::string& text, const std::string& name, SessionReading reading) {
    return reading == SessionReading::strict ? readstrict(text, name) : readlenient(text, name);
}

SessionFile parsesessionfile(const std::string& text, const std::string& name) {
    return readsessiontable(text, name, SessionReading::strict);
}

}  // namespace antscan
