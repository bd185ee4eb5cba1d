#include "plpview/plpfile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "analyser/readreal.h"
#include "analyser/trace.h"

namespace plpview {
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

// Text fields come from Windows in its ANSI code page; what is not UTF-8 is read as Windows-1252's
// Latin-1 range so that the picture always holds valid text.
std::string toutf8(std::string_view text) {
    if (antscan::isvalidutf8(text)) return std::string(text);
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            out += '?';
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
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
    if (!antscan::readwhole(lines[0], last) || last < 1 || last > 10000000) {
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
        const std::optional<double> v = antscan::readreal(lines[i]);
        if (!v || !std::isfinite(*v) || *v < 0) {
            throw fail(i + 1, "\"" + std::string(lines[i]) + "\" is not a reading (a number, 0 or more)");
        }
        plot.readings.push_back(*v);
    }
    std::int64_t count = 0;
    if (!antscan::readwhole(lines[n + 1], count) || count != static_cast<std::int64_t>(n)) {
        throw fail(n + 2, "the count \"" + std::string(lines[n + 1]) + "\" does not match the " + std::to_string(n) +
                              " readings announced on line 1");
    }
    plot.scan = lines[n + 3] == "180" ? 180 : 360;
    plot.name = toutf8(lines[n + 7]);
    plot.callsign = toutf8(lines[n + 10]);
    plot.date = toutf8(lines[n + 11]);
    plot.elements = trim(toutf8(unquote(lines[n + 12])));
    plot.polarisation = toutf8(unquote(lines[n + 13]));
    if (lines.size() > n + 15) {
        for (std::size_t i = n + 15; i < lines.size(); ++i) {
            if (!lines[i].empty()) throw fail(i + 1, "text after the last line of the layout");
        }
    }
    return plot;
}

std::string readinput(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    // A file of known size is read in one piece (a NEC model runs to megabytes); the rest, or a
    // pipe, as it comes.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    std::string text(error ? 0 : static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += rest.str();
    }
    return text;
}

PlotFile readplotfile(const std::string& path) { return parseplotfile(readinput(path), path); }

}  // namespace plpview
