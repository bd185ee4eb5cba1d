// Reading a .PLP polar plot file in the layout antscan writes.
#pragma once

#include <string>
#include <vector>

namespace plpview {

struct PlotFile {
    std::vector<double> readings;  // linear, full scale 1000, in angle order
    double scan = 360;             // degrees the readings cover: 360, or 180 for a half-circle plot
    std::string name, elements, polarisation, callsign, date;  // as UTF-8
};

// Parses the file's text; `filename` only names the file in error messages. Throws
// std::runtime_error naming the line when the text is not in the layout.
PlotFile parseplotfile(const std::string& text, const std::string& filename);

PlotFile readplotfile(const std::string& path);

// The whole of a file's bytes, for the readers of plpview's inputs. Throws naming the file when it
// cannot be opened.
std::string readinput(const std::string& path);

}  // namespace plpview
