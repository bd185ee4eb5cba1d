#include "run/scanrun.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "analyser/link.h"
#include "analyser/readout.h"
#include "analyser/trace.h"
#include "plotfile/plotfile.h"
#include "run/plotsave.h"
#include "console/console.h"
#include "run/devicenotes.h"
#include "run/failurewords.h"
#include "run/frequency.h"
#include "run/realseams.h"
#include "rotator/rotctld.h"
#include "rotator/placement.h"
#include "rotator/track.h"
#include "numbers/decimals.h"
#include "rotator/turn.h"
#include "rotator/cutplan.h"
#include "rotator/turnplan.h"
#include "run/resume.h"
#include "run/session.h"
#include "run/singlesession.h"
#include "run/settings.h"

namespace antscan {
namespace {

using Clock = std::chrono::steady_clock;

// Sends the rotator the stop command however the run ends: on an error, at the end of input, on a
// lost analyser (as the stack unwinds) and on the interrupt key (from the console's handler).
struct RotatorGuard {
    Rotator* rot = nullptr;

    void arm(Rotator& r) {
        rot = &r;
        guardsocket(r.sock.handle, "S\n");
    }
    ~RotatorGuard() {
        if (!rot) return;
        guardsocket(-1, nullptr);
        try {
            rotatorstop(*rot);
        } catch (const std::exception&) {
            // The connection is gone: nothing more can reach the rotator.
        }
        rotatorclose(*rot);
    }
};

// The scan wait without a rotator: the port watched, so that an analyser that goes is reported at
// once, with the seconds left shown on a terminal.
void scanwait(Link& TSA, std::int64_t seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    if (!consoleisterminal()) {
        watchuntil(TSA, end);
        return;
    }
    for (std::int64_t left = seconds; left > 0; --left) {
        showprogress("Scanning: " + std::to_string(left) + " s left");
        watchuntil(TSA, end - std::chrono::seconds(left - 1));
    }
    clearprogress();
}

// The file name, asked until the plot file can be created under it, so that a mistyped PATH or a
// name the system refuses is found before the scan, not after it; for a plan, until it names no
// other session (or one of this plan the operator resumes).
std::string askfilename(const PlotSettings& plot, const std::function<bool(const std::string&)>& usable) {
    for (;;) {
        std::string testname = prompt("Enter filename to save? ");
        const std::string problem = plotfileproblem(plot, testname);
        if (problem.empty() && usable(testname)) return testname;
        if (!problem.empty()) {
            showmsg({problem + ";", "PATH in section [POLPLT] is \"" + plot.Path + "\";", "enter another file name"});
        }
    }
}

void run() {
    const ScanSettings settings = readsettings(settingsfilename);
    const PlotSettings plot{settings.Npoints, settings.Ang, settings.Mycall, settings.Path};

    showmsg({"Yarvo's antenna range with TinySA, using Fenwy's PolarPlot, version 2.1"});
    showmsg({std::string(71, '-')});
    showmsg({"Listening for TSA on port", settings.TSAPORT});
    Link TSA = openlink(settings.TSAPORT);
    ConsoleOperator op;
    LinkAnalyser analyser(TSA);
    std::optional<Rotator> rot;
    RotatorGuard guard;
    TurnPlan plan;
    double elevation = 0;  // the rotator's elevation, kept as it is
    SessionStart session;  // for a plan of cuts
    Position now;          // where the antenna stood at the start
    if (settings.rotator) {
        const RotatorSettings& r = *settings.rotator;
        rot = rotatorconnect(r.host, r.port);
        guard.arm(*rot);
        session.rotatorname = rotatorinfo(*rot);
        showmsg({"Rotator on rotctld at", rot->address + ":", session.rotatorname});
        // The turn, and a plan of cuts, are fitted into the rotator's range now, so that a scan
        // that fits nowhere is refused before anything moves.
        session.range = rotatorrange(*rot);
        now = rotatorposition(*rot);
        elevation = now.elevation;
        plan = planturn(session.range, r.start, r.angle, now.azimuth);
        if (r.planned()) {
            session.cuts = plancuts({r.polarisations, r.elevations, r.vertical}, session.range, plan, r.start, r.angle, now);
        }
    }
    showmsg({"Loaded settings from config file:", settings.Ang, "degrees scan in", settings.Trot, "seconds"});
    showmsg({std::string(33, '-')});

    const std::string frequency = prompt("Enter operating frequency in MHz? ");
    const bool ultra = settings.ultra;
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
    readyreadout(TSA, [&](const ReadoutChange& change) { showreadoutchange(op, change); });
    analyser.setsweeptime("0.5", true);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    analyser.setsweeptime(settings.Trot, true);

    const bool planned = rot && settings.rotator->planned();
    const Replan replan{{settings.rotator ? settings.rotator->polarisations : "",
                         settings.rotator ? settings.rotator->elevations : std::vector<double>{},
                         settings.rotator && settings.rotator->vertical},
                        session.range, plan, now};
    const std::string testname = askfilename(plot, [&](const std::string& name) {
        if (planned) return offerresume(settings, f.text, name, replan, session.cuts, session.kept);
        return !settings.noisefloor || singlecutmayreplace(settings, name);
    });
    if (planned) {
        session.frequency = f.text;
        session.testname = testname;
        session.turn = plan;
        RotctldTurner turner(*rot);
        runsession(analyser, turner, op, settings, session);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        closelink(TSA);
        return;
    }
    if (rot) {
        const RotatorSettings& r = *settings.rotator;
        const Arrival arrival = turnto(*rot, {plan.approach, elevation}, false, consoleprogress());
        showmsg({"The antenna is at", onedecimal(arrival.rest.azimuth), "degrees, where the scan starts"});
        if (plan.plotoffset != 0) {
            showmsg({"The rotator's range holds no whole turn from START =", degreestext(r.start) + ":", "the turn goes from",
                     degreestext(plan.begin), "to", degreestext(plan.begin + 360) + ",", "and the plot's 0 degrees stays at START"});
        }
        // The same reckoning as the scan's own check afterwards: the start, the turn and a second.
        const double speed = arrival.azspeed;
        if (speed > 0 && enoughtime(arrival.startup, r.angle, speed) > r.seconds) {
            showmsg({"The rotator turns at about", onedecimal(speed), "degrees per second: the", degreestext(r.angle),
                     "degrees of the scan take about", onedecimal(std::max(0.0, arrival.startup) + r.angle / speed),
                     "s with its start, too long for TROT =",
                     std::to_string(r.seconds) + ";", "set TROT =",
                     std::to_string(enoughtime(arrival.startup, r.angle, speed)), "or more"});
        }
        prompt("Ready: press <ENTER> to start the scan; the rotator turns clockwise from " +
               degreestext(plan.plotoffset != 0 ? plan.begin : r.start) + " through " + degreestext(r.angle) + " degrees ");
    } else {
        prompt("Ready: start rotator and press <ENTER> to commence scan ");
    }
    const Sweep turn = clockwise(plan, elevation);
    // The sweep starts when the analyser takes the command: its echo, where it echoes.
    const auto t0 = sendcmd(TSA, "resume");
    showmsg({"Running scan"});
    std::vector<TrackPoint> track;
    if (rot) {
        const RotatorSettings& r = *settings.rotator;
        try {
            track = turnthrough(*rot, turn, t0 + std::chrono::seconds(r.seconds),
                                [&](Clock::time_point until) { watchuntil(TSA, until); }, consoleprogress());
        } catch (const std::exception&) {
            // The analyser is not left sweeping when the rotator is lost.
            try {
                sendcmd(TSA, "pause");
            } catch (const std::exception&) {
                // It has gone too.
            }
            throw;
        }
        sendcmd(TSA, "pause");
        rotatorstop(*rot);
    } else {
        scanwait(TSA, settings.trotseconds);
        sendcmd(TSA, "pause");
    }
    sendcmd(TSA, "data 2");
    flush(TSA);

    const bool toprompt = TSA.prompts;
    Placement placed;  // where the rotator stood for each value
    std::vector<double> valLin = capturetrace(TSA, settings.Npoints);
    showreadcount(op, valLin.size(), toprompt, settings.Npoints);
    if (toprompt) showpointsadvice(op, static_cast<std::int64_t>(valLin.size()), settings.Npoints, settingsfilename);
    if (rot) {
        const RotatorSettings& r = *settings.rotator;
        const CutGeometry cut{{turn}, r.angle, plan.whole};
        const std::size_t count = valLin.size();
        placed = placecut(cut, {{track, clockseconds(t0), r.seconds, std::move(valLin)}}, count);
        valLin = placed.values;
    }
    const std::vector<double> valNorm = normalisetrace(valLin, settings.Nlevel);
    const PlotAnswers answers = writeplotfile(plot, testname, valNorm);
    if (settings.noisefloor) {
        recordsinglecut(analyser, op, settings, {f.text, testname, session.rotatorname,
                                        rot ? std::optional<double>(settings.rotator->start) : std::nullopt, answers,
                                        valLin, valNorm, placed.azimuth, placed.elevation});
    }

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
        std::fprintf(stderr, "antscan: %s\n", singlecutwords(e).c_str());
        std::fflush(stderr);
        return 1;
    }
}

}  // namespace antscan
