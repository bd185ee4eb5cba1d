/*
 * Writes one cut's plot file through PlotFileWriter, asking the three antenna questions between
 * its parts. Any failure on the way becomes a single error that says where the readings were
 * rescued.
 */
#include "run/plotsave.h"

#include <exception>
#include <stdexcept>

#include "console/console.h"
#include "plotfile/filenames.h"

namespace antscan {

PlotAnswers writeplotfile(const PlotSettings& settings, const std::string& testname, const std::vector<double>& valNorm) {
    PlotFileWriter file(settings, testname, valNorm);
    try {
        file.readings();
        file.name(prompt("Name of antenna? "));
        file.elements(prompt("How many elements? "));
        file.polarisation(prompt("What polarisation (H or V)? "));
    } catch (const std::exception& e) {
        const std::string saved = file.rescue();
        throw std::runtime_error(std::string(e.what()) +
                                 (saved.empty() ? "; the readings could not be saved anywhere else either"
                                                : "; the readings are saved in " + saved));
    }
    showmsg({"Saved data to file", plotname(testname)});
    return file.answers();
}

}  // namespace antscan
