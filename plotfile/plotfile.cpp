#include "plotfile/plotfile.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string_view>

#include "plotfile/recovery.h"
#include "plotfile/savefile.h"
#include "console/console.h"

namespace antscan {
namespace {

// Gathers the lines and hands them to the file in large pieces; the operator's answers are
// written out before each prompt so a failing disk shows up as early as possible.
struct PlotWriter {
    SaveFile file;
    std::string pending;
    bool textonly = false;  // gathers the whole text, for a file written in one piece

    void filewrite(std::string_view text) {
        pending += tosystemtext(text);
        pending += "\r\n";
        if (!textonly && pending.size() >= 65536) push();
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


// Lines 1 to N + 7: the counts and the readings.
void headlines(PlotWriter& out, const PlotSettings& settings, const std::vector<double>& valNorm) {
    const bool half = settings.Ang == "180";
    // The first line counts the readings written, less one; when the analyser sent another number
    // of readings than POINTS asks for, it counts the ones it sent.
    const auto count = static_cast<std::int64_t>(valNorm.size());
    out.filewrite(std::to_string((count == std::max<std::int64_t>(settings.Npoints, 0) ? settings.Npoints : count) - 1));
    for (const double v : valNorm) out.filewrite(formatreal(v));
    out.filewrite(std::to_string(valNorm.size()));
    out.filewrite("0");
    out.filewrite(half ? "180" : "0");
    out.filewrite("0");
    out.filewrite("0");
    out.filewrite("0");
}

std::string elementsfield(const std::string& elements) {
    const std::size_t width = countcharacters(elements);
    std::string field = "\"";
    field.append(width < 9 ? 9 - width : 0, ' ');
    field += elements;
    field += '"';
    return field;
}

std::string polarisationfield(const std::string& answer) {
    return answer == "H" || answer == "h" ? "\"Horizontal\"" : "\"Vertical\"";
}

std::string halffield(const PlotSettings& settings) {
    return settings.Ang == "180" ? "\"180 plot\"" : "\"Not 180 plot\"";
}

}  // namespace

std::string plotstamp() {
    const std::time_t now = std::time(nullptr);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%d/%m/%y %H:%M:%S", std::localtime(&now));
    return std::string(buf, n);
}

std::string plotfiletext(const PlotSettings& settings, const std::vector<double>& valNorm, const PlotAnswers& a) {
    PlotWriter text;
    text.textonly = true;
    headlines(text, settings, valNorm);
    text.filewrite(a.name);
    text.filewrite("0");
    text.filewrite("V3.2.8");
    text.filewrite(settings.Mycall);
    text.filewrite(a.stamp);
    text.filewrite(elementsfield(a.elements));
    text.filewrite(polarisationfield(a.polarisation));
    text.filewrite(halffield(settings));
    return text.pending;
}

std::string plotfilename(const PlotSettings& settings, const std::string& testname) {
    return settings.Path + testname + ".PLP";
}

std::string plotfileproblem(const PlotSettings& settings, const std::string& testname) {
    try {
        SaveFile trial = savebegin(plotfilename(settings, testname));
        saveabandon(trial);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

PlotAnswers writeplotfile(const PlotSettings& settings, const std::string& testname, const std::vector<double>& valNorm) {
    const std::string target = plotfilename(settings, testname);
    PlotAnswers a;
    PlotWriter out;
    try {
        out.file = savebegin(target);
        headlines(out, settings, valNorm);
        a.name = out.ask("Name of antenna? ");
        out.filewrite(a.name);
        out.filewrite("0");
        out.filewrite("V3.2.8");
        out.filewrite(settings.Mycall);
        a.stamp = plotstamp();
        out.filewrite(a.stamp);
        a.elements = out.ask("How many elements? ");
        out.filewrite(elementsfield(a.elements));
        a.polarisation = out.ask("What polarisation (H or V)? ");
        out.filewrite(polarisationfield(a.polarisation));
        out.filewrite(halffield(settings));
        out.push();
        savecommit(out.file);
    } catch (const std::exception& e) {
        saveabandon(out.file);
        // The measurement is not lost with the file: it goes where a file can still be written.
        if (a.stamp.empty()) a.stamp = plotstamp();
        const std::string saved = saverecovery(target, plotfiletext(settings, valNorm, a));
        throw std::runtime_error(std::string(e.what()) +
                                 (saved.empty() ? "; the readings could not be saved anywhere else either"
                                                : "; the readings are saved in " + saved));
    }
    showmsg({"Saved data to file", testname + ".PLP"});
    return a;
}

}  // namespace antscan
