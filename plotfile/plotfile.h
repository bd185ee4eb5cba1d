// The .PLP polar plot file: its layout, written and read here only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plotfile/savefile.h"

namespace antscan {

// What the plot file takes from the settings.
struct PlotSettings {
    std::int64_t Npoints = 0;
    std::string Ang;     // exactly "180" marks a 180-degree plot
    std::string Mycall;
    std::string Path;    // prefix glued in front of the file name
};

// The operator's answers for the file, and its date line.
struct PlotAnswers {
    std::string name, elements, polarisation, stamp;
};

// The local time as the date line gives it: "%d/%m/%y %H:%M:%S".
std::string plotstamp();

// The whole text of a plot file with these answers, as written to disk.
std::string plotfiletext(const PlotSettings& settings, const std::vector<double>& valNorm, const PlotAnswers& answers);

// The file's name: Path, the operator's file name and ".PLP", with nothing between them.
std::string plotfilename(const PlotSettings& settings, const std::string& testname);

// Why the plot file cannot be created under its name (a folder that does not exist or may not be
// written, a name the system refuses), found by creating a trial file beside it and removing it
// again; empty when it can.
std::string plotfileproblem(const PlotSettings& settings, const std::string& testname);

// A plot file written in its parts, each on disk before the next is known, so that a failing disk
// shows before the operator answers the next question. The file appears under its name only once
// complete; until then an older file of that name is left as it was. Each step throws when the file
// cannot be written.
class PlotFileWriter {
public:
    PlotFileWriter(const PlotSettings& settings, const std::string& testname, const std::vector<double>& valNorm);
    ~PlotFileWriter();  // an unfinished file is abandoned
    PlotFileWriter(const PlotFileWriter&) = delete;
    PlotFileWriter& operator=(const PlotFileWriter&) = delete;

    // Creates the file and writes the counts and the readings.
    void readings();
    // The antenna's name, through the date line (the time now).
    void name(const std::string& antenna);
    // The number of elements.
    void elements(const std::string& elements);
    // The polarisation ("H" or "h" for horizontal, anything else vertical) and the last line; the
    // file is then complete under its name.
    void polarisation(const std::string& polarisation);

    // After a failure: abandons the file and saves the readings, with the answers given so far, in
    // a recovery plot file. Returns where, or empty when nowhere. Never throws.
    std::string rescue() noexcept;

    const PlotAnswers& answers() const { return answers_; }

private:
    void write(const std::string& line);
    void push();

    const PlotSettings& settings_;
    const std::vector<double>& values_;
    std::string target_;
    SaveFile file_;
    std::string pending_;
    PlotAnswers answers_;
};

// A plot file read back.
struct PlotFile {
    std::vector<double> readings;  // linear, full scale 1000, in angle order
    double scan = 360;             // degrees the readings cover: 360, or 180 for a half-circle plot
    std::string name, elements, polarisation, callsign, date;  // as UTF-8
};

// Parses a plot file's text; `filename` only names the file in error messages. Text fields not in
// UTF-8 (from a system's ANSI code page) are read as Latin-1. Throws std::runtime_error naming the
// line when the text is not in the layout.
PlotFile parseplotfile(const std::string& text, const std::string& filename);

}  // namespace antscan
