/*
 * Builds a cut's plot file name from the test name, adding polarisation and elevation only where
 * the plan varies them.
 */
#include "run/cutfilename.h"

#include "plotfile/filenames.h"

namespace antscan {

std::string cutfilename(const CutPlan& plan, const Cut& cut, const std::string& testname) {
    CutNaming naming;
    if (plan.bypolarisation) naming.polarisation = cut.polarisation;
    naming.vertical = cut.kind == CutKind::vertical;
    if (plan.byelevation) naming.elevation = cut.elevation;
    return cutplotname(testname, naming);
}

}  // namespace antscan
