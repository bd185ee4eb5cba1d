// plpview's input files: their bytes, and the .PLP polar plot file (its layout is plotfile/'s).
#pragma once

#include <string>

#include "plotfile/plotfile.h"

namespace plpview {

using antscan::PlotFile;
using antscan::parseplotfile;

PlotFile readplotfile(const std::string& path);

// The whole of a file's bytes, for the readers of plpview's inputs. Throws naming the file when it
// cannot be opened.
std::string readinput(const std::string& path);

}  // namespace plpview
