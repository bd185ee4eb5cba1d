// antscan: measures an antenna's radiation pattern with a TinySA analyser and writes a .PLP polar plot file.
#include <cstdio>
#include <string>
#include <vector>

#include "antscan_version.h"
#include "console/console.h"
#include "plotfile/savefile.h"
#include "run/commandline.h"
#include "run/scanrun.h"

int main(int argc, char** argv) {
    const antscan::CommandLine line =
        antscan::readcommandline(std::vector<std::string>(argv + 1, argv + argc), ANTSCAN_VERSION);
    switch (line.action) {
        case antscan::Action::run:
            // The interrupt key removes a file half written.
            antscan::setsaveguard(antscan::guardfile);
            return antscan::scanrun();
        case antscan::Action::help:
        case antscan::Action::version:
            std::fputs(line.text.c_str(), stdout);
            return 0;
        case antscan::Action::wrong:
            std::fputs(line.text.c_str(), stderr);
            return 2;
    }
    return 2;
}
