// Reading a .PLP polar plot file in the layout plotfile.cpp writes. Text fields come from Windows in
// its ANSI code page; what is not UTF-8 is read as its Latin-1 range, so that what is read is always
// valid text.
#include "plotfile/plotfile.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "numbers/readreal.h"
#include "text/utf8.h"

namespace antscan {
namespace {

// The lines as views into the text, which must outlive them: a file of millions of readings is not
// copied line by line.
std::vector<std::string_view> splitlines(const std::string& text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

std::string_view unquote(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

std::string trim(const std::string& text) {
    const std::size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

}  // namespace

PlotFile parseplotfile(const std::string& text, const std::string& filename) {
    const std::vector<std::string_view> lines = splitlines(text);
    auto fail = [&](std::size_t line, const std::string& what) -> std::runtime_error {
        return std::runtime_error(filename + ", line " + std::to_string(line) + ": " + what);
    };
    if (lines.empty()) throw std::runtime_error(filename + ": the file is empty");
    std::int64_t last = 0;
    if (!readwhole(lines[0], last) || last < 1 || last > 10000000) {
        throw fail(1, "\"" + std::string(lines[0]) + "\" is not a reading count (the number of readings less one, at least 1)");
    }
    const auto n = static_cast<std::size_t>(last) + 1;
    if (lines.size() < n + 15) {
        throw std::runtime_error(filename + ": the file ends after line " + std::to_string(lines.size()) + "; " +
                                 std::to_string(n) + " readings need " + std::to_string(n + 15) + " lines");
    }
    PlotFile plot;
    plot.readings.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        const std::optional<double> v = readreal(lines[i]);
        if (!v || !std::isfinite(*v) || *v < 0) {
            throw fail(i + 1, "\"" + std::string(lines[i]) + "\" is not a reading (a number, 0 or more)");
        }
        plot.readings.push_back(*v);
    }
    std::int64_t count = 0;
    if (!readwhole(lines[n + 1], count) || count != static_cast<std::int64_t>(n)) {
        throw fail(n + 2, "the count \"" + std::string(lines[n + 1]) + "\" does not match the " + std::to_string(n) +
                              " readings announced on line 1");
    }
    plot.scan = lines[n + 3] == "180" ? 180 : 360;
    plot.name = readableutf8(lines[n + 7]);
    plot.callsign = readableutf8(lines[n + 10]);
    plot.date = readableutf8(lines[n + 11]);
    plot.elements = trim(readableutf8(unquote(lines[n + 12])));
    plot.polarisation = readableutf8(unquote(lines[n + 13]));
    if (lines.size() > n + 15) {
        for (std::size_t i = n + 15; i < lines.size(); ++i) {
            if (!lines[i].empty()) throw fail(i + 1, "text after the last line of the layout");
        }
    }
    return plot;
}

}  // namespace antscan
