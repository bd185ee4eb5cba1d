#include "plotfile/plotfile.h"

#include <algorithm>
#include <cstdint>

#include <ctime>
#include <string_view>

#include "plotfile/savefile.h"
#include "console/console.h"

namespace antscan {
namespace {

// Gathers the lines and hands them to the file in large pieces; the operator's answers are
// written out before each prompt so a failing disk shows up as early as possible.
struct PlotWriter {
    SaveFile file;
    std::string pending;

    void filewrite(std::string_view text) {
        pending += tosystemtext(text);
        pending += "\r\n";
        if (pending.size() >= 65536) push();
    }
    void push() {
        savewrite(file, pending);
        pending.clear();
    }
    std::string ask(std::string_view question) {
        push();
        return prompt(question);
    }
};

std::size_t countcharacters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string localtimestamp() {
    const std::time_t now = std::time(nullptr);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%d/%m/%y %H:%M:%S", std::localtime(&now));
    return std::string(buf, n);
}

}  // namespace

std::string plotfilename(const PlotSettings& settings, const std::string& testname) {
    return settings.Path + testname + ".PLP";
}

void writeplotfile(const PlotSettings& settings, const std::string& testname, const std::vector<double>& valNorm) {
    PlotWriter out{savebegin(plotfilename(settings, testname)), {}};
    try {
        const bool half = settings.Ang == "180";
        // The first line counts the readings written, less one; when the analyser sent another
        // number of readings than POINTS asks for, it counts the ones it sent.
        const auto count = static_cast<std::int64_t>(valNorm.size());
        out.filewrite(std::to_string((count == std::max<std::int64_t>(settings.Npoints, 0) ? settings.Npoints : count) - 1));
        for (const double v : valNorm) out.filewrite(formatreal(v));
        out.filewrite(std::to_string(valNorm.size()));
        out.filewrite("0");
        out.filewrite(half ? "180" : "0");
        out.filewrite("0");
        out.filewrite("0");
        out.filewrite("0");
        out.filewrite(out.ask("Name of antenna? "));
        out.filewrite("0");
        out.filewrite("V3.2.8");
        out.filewrite(settings.Mycall);
        out.filewrite(localtimestamp());
        const std::string elements = out.ask("How many elements? ");
        const std::size_t width = countcharacters(elements);
        std::string field = "\"";
        field.append(width < 9 ? 9 - width : 0, ' ');
        field += elements;
        field += '"';
        out.filewrite(field);
        const std::string polarisation = out.ask("What polarisation (H or V)? ");
        out.filewrite(polarisation == "H" || polarisation == "h" ? "\"Horizontal\"" : "\"Vertical\"");
        out.filewrite(half ? "\"180 plot\"" : "\"Not 180 plot\"");
        out.push();
        savecommit(out.file);
    } catch (...) {
        saveabandon(out.file);
        throw;
    }
    showmsg({"Saved data to file", testname + ".PLP"});
}

}  // namespace antscan
