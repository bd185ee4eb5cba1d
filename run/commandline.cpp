/*
 * Maps the arguments, without the program's name, to what antscan should do and the text to print.
 * Only an empty list runs the scan; a lone --help or --version answers; any other list is refused.
 */
#include "run/commandline.h"

namespace antscan {

CommandLine readcommandline(const std::vector<std::string>& args, const std::string& version) {
    // Empty arguments give the default CommandLine: run, with no text.
    if (args.empty()) return {};
    if (args.size() == 1 && args[0] == "--help") {
        return {Action::help, std::string(usageline) +
                                  "\nMeasures an antenna's radiation pattern with a TinySA spectrum analyser and writes a .PLP "
                                  "polar plot file.\nStart it without arguments in the folder that holds Skellarith.config; "
                                  "it asks for the rest.\nThe manual page antscan(1) (\"man antscan\") describes the settings "
                                  "and the run.\n"};
    }
    if (args.size() == 1 && args[0] == "--version") return {Action::version, "antscan " + version + "\n"};
    // Any other list, even "--help --version", is refused naming its first argument, which exists
    // because the list is not empty.
    return {Action::wrong, "antscan: \"" + args[0] + "\" is not an argument antscan takes; " + usageline + "\n"};
}

}  // namespace antscan
