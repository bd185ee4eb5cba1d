#include "run/scanrun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "analyser/link.h"
#include "analyser/trace.h"
#include "plotfile/plotfile.h"
#include "console/console.h"
#include "run/frequency.h"
#include "run/settings.h"

namespace antscan {
namespace {

void run() {
    const ScanSettings settings = readsettings(settingsfilename);

    showmsg({"Yarvo's antenna range with TinySA, using Fenwy's PolarPlot, version 2.1"});
    showmsg({std::string(71, '-')});
    showmsg({"Listening for TSA on port", settings.TSAPORT});
    Link TSA = openlink(settings.TSAPORT);
    showmsg({"Loaded settings from config file:", settings.Ang, "degrees scan in", settings.Trot, "seconds"});
    showmsg({std::string(33, '-')});

    const std::string frequency = prompt("Enter operating frequency in MHz? ");
    const bool ultra = settings.Ultra == "True";
    const Frequency f = readfrequency(frequency, ultra);
    const std::string sweep = "sweep cw " + f.text + "M " + std::to_string(settings.Npoints);
    if (sweep.size() > maxcommandline) {
        throw std::runtime_error("the sweep command for the frequency \"" + frequency + "\" and POINTS " +
                                 std::to_string(settings.Npoints) + " is longer than the " +
                                 std::to_string(maxcommandline) + " characters the analyser's command line holds");
    }
    if (!ultra) {
        if (f.mhz > 300) {
            sendcmd(TSA, "mode high input");
            showmsg({"Connect to HIGH input"});
        } else {
            sendcmd(TSA, "mode low input");
            showmsg({"Connect to LOW input"});
        }
    }
    sendcmd(TSA, sweep);
    sendcmd(TSA, "rbw 10");
    sendcmd(TSA, "sweeptime 0.5");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    sendcmd(TSA, "sweeptime " + settings.Trot);

    const std::string testname = prompt("Enter filename to save? ");
    prompt("Ready: start rotator and press <ENTER> to commence scan ");
    sendcmd(TSA, "resume");
    showmsg({"Running scan"});
    std::int64_t seconds = 0;
    if (!readwhole(settings.Trot, seconds)) {
        throw std::runtime_error("the scan time TROT \"" + settings.Trot + "\" in section [TSA] of " +
                                 settingsfilename + " is not a whole number of seconds");
    }
    for (std::int64_t left = seconds; left > 0; left -= 86400) {
        std::this_thread::sleep_for(std::chrono::seconds(std::min<std::int64_t>(left, 86400)));
    }
    sendcmd(TSA, "pause");
    sendcmd(TSA, "data 2");
    flush(TSA);

    const bool toprompt = TSA.prompts;
    const std::vector<double> valLin = capturetrace(TSA, settings.Npoints);
    const auto count = static_cast<std::int64_t>(valLin.size());
    if (toprompt && count != settings.Npoints) {
        const std::string n = std::to_string(count);
        showmsg({"The analyser sent", n, "readings, but POINTS is", std::to_string(settings.Npoints), "in",
                 std::string(settingsfilename) + ":", "the plot file holds all", n + ";", "set POINTS =", n,
                 "to match the analyser"});
    }
    const std::vector<double> valNorm = normalisetrace(valLin, settings.Nlevel);
    writeplotfile(settings, testname, valNorm);

    std::this_thread::sleep_for(std::chrono::seconds(5));
    closelink(TSA);
}

}  // namespace

int scanrun() {
    installinterrupthandler();
    try {
        run();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "antscan: %s\n", e.what());
        std::fflush(stderr);
        return 1;
    }
}

}  // namespace antscan
