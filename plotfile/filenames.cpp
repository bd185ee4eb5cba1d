/*
 * Builds a session's file names by appending suffixes to the test name: polarisation, then a
 * vertical or elevation tag for a cut, then ".PLP"; or "-session.csv" for the session file.
 */
#include "plotfile/filenames.h"

#include "numbers/decimals.h"

namespace antscan {

std::string plotname(const std::string& testname) { return testname + ".PLP"; }

std::string cutplotname(const std::string& testname, const CutNaming& cut) {
    std::string name = testname;
    if (cut.polarisation) name += std::string("-") + cut.polarisation;
    // The vertical case comes first, so an elevation set on a vertical cut is left out of the
    // name.
    if (cut.vertical) {
        name += "-vertical";
    } else if (cut.elevation) {
        name += "-el" + degreestext(*cut.elevation);
    }
    return plotname(name);
}

std::string sessionname(const std::string& testname) { return testname + "-session.csv"; }

std::string sessionfilename(const std::string& path, const std::string& testname) { return path + sessionname(testname); }

}  // namespace antscan
