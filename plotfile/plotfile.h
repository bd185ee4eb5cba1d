// The .PLP polar plot file and the text form of its numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


namespace antscan {

// Shortest text that reads back as the same double: positional for exponents -4 to 15
// (1000.0, 0.0001), exponent form outside (1e-05, 1e+16); zero is 0.0.
std::string formatreal(double value);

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

// Writes the plot file, asking the operator for the antenna's name, its number of elements and its
// polarisation on the way, then shows the closing message; returns the answers and the date line.
// The file appears under its name only once complete; on any failure an older file of that name is
// left as it was, and the readings, with the answers given so far, are saved in a recovery plot
// file that the error names.
PlotAnswers writeplotfile(const PlotSettings& settings, const std::string& testname, const std::vector<double>& valNorm);

}  // namespace antscan
