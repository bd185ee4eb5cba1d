// End-to-end runs: the real antscan binary against the analyser simulator on a pseudo-terminal,
// in a scratch folder of its own, with real files and real waits.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace antscan::e2e {

// A line the simulator received, with its arrival time in seconds.
struct Received {
    double t;
    std::string bytes;
};

struct RunResult {
    int status = -1;        // exit status, or 128 + signal
    std::string out;        // console output (CR LF folded to LF)
    std::string err;
    double seconds = 0;     // wall time of the antscan process
    long long startedat = 0, endedat = 0;  // calendar time around the run, in seconds
    std::vector<Received> wire;  // every line the analyser received, in order
    std::chrono::steady_clock::time_point interruptedat, endedafter;
    long maxrsskib = 0;          // the program's peak memory
    // The run started straight after this one on the same analyser, when asked for.
    int followupstatus = -1;
    std::string followupout, followuperr;
};

struct Scenario {
    std::vector<std::string> simargs;  // options for the simulator
    std::string settings;              // the settings file; "@PORT@" stands for the port's name
    bool writesettings = true;
    std::string input;                 // the operator's typing
    // When set, the interrupt key is pressed once the console output ends with this text.
    std::string interruptat;
    double interruptdelay = 0;         // seconds to wait after that text appeared
    std::string followup;              // when set, the typing for a second run straight after
    bool unprivileged = false;         // run as the user "nobody" when the tests run as root
    long filesizelimit = -1;           // bytes any file the program writes may hold
};

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    std::vector<std::string> files() const;  // names in the folder, sorted

private:
    std::string dir_;
};

// Settings for the simulator with TROT 1 and 12 points; `change` lines replace the key they name.
std::string settingswith(const std::vector<std::string>& change = {});

RunResult runscan(const Scratch& scratch, const Scenario& scenario);

std::string readfile(const std::string& path);

// Runs plpview (plpview.exe beside antscan.exe under Wine) in the scratch folder.
RunResult runplpview(const Scratch& scratch, const std::vector<std::string>& args);

// True when a "%d/%m/%y %H:%M:%S" local time stamp names a second within the run.
bool stampedduring(const std::string& stamp, const RunResult& r);

// True when the target is antscan.exe under Wine (console output then ends lines with CR LF).
bool underwine();

// Text as the system under test types and files it: under Wine the ANSI code page (Western
// European, for the characters the tests use), elsewhere UTF-8 unchanged.
std::string systemtext(const std::string& utf8);

// The byte text of the commands received, one per line, for readable comparisons.
std::string wiretext(const std::vector<Received>& wire);

}  // namespace antscan::e2e
