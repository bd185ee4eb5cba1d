#include "plotfile/plotfile.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <exception>
#include <string_view>

#include "numbers/formatreal.h"
#include "plotfile/filenames.h"
#include "plotfile/recovery.h"
#include "text/systemtext.h"
#include "text/utf8.h"

namespace antscan {
namespace {

// The layout, a part at a time: each part appends its lines to `out` as the file holds them.
void addline(std::string& out, std::string_view text) {
    out += tosystemtext(text);
    out += "\r\n";
}

// Lines 1 to N + 7: the counts and the readings. `line` takes each line.
template <typename Line>
void headlines(const PlotSettings& settings, const std::vector<double>& valNorm, Line line) {
    const bool half = settings.Ang == "180";
    // The first line counts the readings written, less one; when the analyser sent another number
    // of readings than POINTS asks for, it counts the ones it sent.
    const auto count = static_cast<std::int64_t>(valNorm.size());
    line(std::to_string((count == std::max<std::int64_t>(settings.Npoints, 0) ? settings.Npoints : count) - 1));
    for (const double v : valNorm) line(formatreal(v));
    line(std::to_string(valNorm.size()));
    line("0");
    line(half ? "180" : "0");
    line("0");
    line("0");
    line("0");
}

// From the antenna's name to the date line; `stamp` gives the date line when it is due.
template <typename Stamp, typename Line>
void namelines(const PlotSettings& settings, const std::string& name, Stamp stamp, Line line) {
    line(name);
    line("0");
    line("V3.2.8");
    line(settings.Mycall);
    line(stamp());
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

// Gathered lines go to the file in pieces of this size at least.
constexpr std::size_t piece = 65536;

}  // namespace

std::string plotstamp() {
    const std::time_t now = std::time(nullptr);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%d/%m/%y %H:%M:%S", std::localtime(&now));
    return std::string(buf, n);
}

std::string plotfiletext(const PlotSettings& settings, const std::vector<double>& valNorm, const PlotAnswers& a) {
    std::string text;
    auto line = [&](std::string_view l) { addline(text, l); };
    headlines(settings, valNorm, line);
    namelines(settings, a.name, [&] { return a.stamp; }, line);
    line(elementsfield(a.elements));
    line(polarisationfield(a.polarisation));
    line(halffield(settings));
    return text;
}

std::string plotfilename(const PlotSettings& settings, const std::string& testname) {
    return settings.Path + plotname(testname);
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

PlotFileWriter::PlotFileWriter(const PlotSettings& settings, const std::string& testname, const std::vector<double>& valNorm)
    : settings_(settings), values_(valNorm), target_(plotfilename(settings, testname)) {}

PlotFileWriter::~PlotFileWriter() { saveabandon(file_); }

void PlotFileWriter::write(const std::string& line) {
    addline(pending_, line);
    if (pending_.size() >= piece) push();
}

void PlotFileWriter::push() {
    savewrite(file_, pending_);
    pending_.clear();
}

void PlotFileWriter::readings() {
    file_ = savebegin(target_);
    headlines(settings_, values_, [&](const std::string& l) { write(l); });
    push();
}

void PlotFileWriter::name(const std::string& antenna) {
    answers_.name = antenna;
    // The date line is the time the name was given.
    namelines(settings_, antenna, [&] { return answers_.stamp = plotstamp(); }, [&](const std::string& l) { write(l); });
    push();
}

void PlotFileWriter::elements(const std::string& elements) {
    answers_.elements = elements;
    write(elementsfield(elements));
    push();
}

void PlotFileWriter::polarisation(const std::string& polarisation) {
    answers_.polarisation = polarisation;
    write(polarisationfield(polarisation));
    write(halffield(settings_));
    push();
    savecommit(file_);
}

std::string PlotFileWriter::rescue() noexcept {
    saveabandon(file_);
    try {
        // The measurement is not lost with the file: it goes where a file can still be written.
        PlotAnswers a = answers_;
        if (a.stamp.empty()) a.stamp = plotstamp();
        return saverecovery(target_, plotfiletext(settings_, values_, a));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace antscan
