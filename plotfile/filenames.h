// The names of a session's files: the plot file of a single cut, each cut's plot file in a plan of
// cuts, and the session file beside them. A name is the operator's file name with what tells the
// files apart after it; PATH, where it is given, is glued in front with nothing between.
#pragma once

#include <optional>
#include <string>

namespace antscan {

// What sets a cut's plot file apart in a plan of cuts: the polarisation where the plan has more than
// one, "vertical" for the vertical cut, the elevation where the plan has azimuth cuts at more than one.
struct CutNaming {
    char polarisation = 0;            // 'H' or 'V' where the plan has more than one; 0: not named
    bool vertical = false;
    std::optional<double> elevation;  // an azimuth cut's, where the plan has several
};

// "yagi.PLP", the plot file of a single cut.
std::string plotname(const std::string& testname);
// "yagi-H-el30.PLP", "yagi-vertical.PLP", "yagi-V.PLP": a cut's plot file in a plan of cuts.
std::string cutplotname(const std::string& testname, const CutNaming& cut);
// "yagi-session.csv", the session file.
std::string sessionname(const std::string& testname);

// The session file's name beside the plot files: PATH + name + "-session.csv".
std::string sessionfilename(const std::string& path, const std::string& testname);

}  // namespace antscan
