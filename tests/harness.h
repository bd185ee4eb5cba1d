// End-to-end runs: the real antscan binary against the analyser simulator on a pseudo-terminal,
// in a scratch folder of its own, with real files and real waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace antscan::e2e {

// Times are seconds on the machine's monotonic clock, which the simulator stamps received lines
// with too, so that a check can measure from the event it is about.
double monotonic();

// A line the simulator received, with its arrival time.
struct Received {
    double t;
    std::string bytes;
};

// How far the console output had got at a moment of the run.
struct Shown {
    double t;
    std::size_t length;  // of the output with CR LF folded to LF
};

struct RunResult {
    int status = -1;        // exit status, or 128 + signal
    std::string out;        // console output (CR LF folded to LF)
    std::string err;
    double seconds = 0;     // wall time of the antscan process
    double started = 0, ended = 0;  // when the process started and ended
    std::vector<Shown> shown;       // each growth of the console output, in order
    long long startedat = 0, endedat = 0;  // calendar time around the run, in seconds
    std::vector<Received> wire;  // every line the analyser received, in order
    std::vector<std::string> sent;  // every level line the analyser sent, without its line end
    std::vector<Received> rotatorcommands;  // every command the stand-in rotator received
    std::chrono::steady_clock::time_point interruptedat, endedafter;
    long maxrsskib = 0;          // the program's peak memory
    // The run started straight after this one on the same analyser, when asked for.
    int followupstatus = -1;
    std::string followupout, followuperr;
    double followupseconds = 0;
};

struct Scenario {
    std::vector<std::string> simargs;  // options for the simulator (the plain console unless a --model)
    std::string settings;              // the settings file; "@PORT@" stands for the port's name
    bool writesettings = true;
    std::string input;                 // the operator's typing
    // When set, the interrupt key is pressed once the console output ends with this text.
    std::string interruptat;
    double interruptdelay = 0;         // seconds to wait after that text appeared
    // When set, this shell command runs in the scratch folder once the console output ends with
    // `actionat` (a folder made read-only between two cuts, say); the program waits meanwhile only
    // if it is at a prompt.
    std::string actionat, action;
    std::string followup;              // when set, the typing for a second run straight after
    std::string followupsettings;      // when set, the settings file for that run
    bool unprivileged = false;         // run as the user "nobody" when the tests run as root
    long filesizelimit = -1;           // bytes any file the program writes may hold
    // When set, the program sees this folder as /sys/class/tty (in a mount namespace of its own;
    // it then exits with 124 where the machine does not allow that).
    std::string sysclasstty;
    // A rotator for the run: the stand-in (tools/rotsim) with these options, or Hamlib's rotctld
    // with its dummy rotator when the first word is "rotctld". "@ROTPORT@" in the settings stands
    // for its port, and the analyser simulator samples its azimuth for each reading, taking
    // `rotatorstart` as the scan's start.
    std::vector<std::string> rotator;
    double rotatorstart = 0;
    bool terminal = false;  // the program's console is a terminal (through script(1))
    std::vector<std::string> args;  // the program's command-line arguments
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

// When the analyser received the command (its first arrival), or when the console output first
// held the text; a test failure and the run's end when it never did.
double receivedat(const RunResult& r, const std::string& command);
double shownat(const RunResult& r, const std::string& text);

// Headroom of timed checks in this build: a sanitizer build runs several times slower, Wine adds
// its own start-up, and tests run in parallel on a small machine.
double atonce();    // how long "the program went on at once" may take
// The simulator stamps a line when it reads it, which on a busy machine can be a few milliseconds
// after the line arrived: a wait measured from such a stamp may read this much short.
inline constexpr double stampjitter = 0.02;
// A console stamp is when the harness's look before the one that saw the text began: a look every
// 5 ms, far further apart on a busy machine, where each look waits for a core. Text the program
// showed at once after a command may so read as shown before the simulator's stamp of that command,
// by the stamp's lateness and the look's earliness together (0.09 s seen with both cores kept busy
// and four runs at once): a console time measured from a simulator stamp may read this much short.
inline constexpr double shownjitter = 0.2;
double waitover();  // how far beyond one of its own waits the program may end

// Checks lo <= measured < hi and, when ANTSCAN_MARGIN_LOG names a file, appends the margins to it
// under the kind of check, so that a test run can report its tightest margins.
void expectwithin(const std::string& kind, double measured, double lo, double hi, const std::string& what);

// The lines of a file with CR LF line ends; a last line without one is marked "<no CR LF>".
std::vector<std::string> lines(const std::string& file);

// The port named in the console output's "Listening for TSA on port" line.
std::string portof(const std::string& out);

// The simulator's antenna without noise, as its real-console models send it with a rotator: the
// array's pattern about the boresight, stronger below it than above, 70 dB down at its peak, in
// power added to the range's noise at its default floor of -120 dBm, in steps of 0.25 dB. Azimuth a
// (from the scan's start) and elevation e put the source at (cos e cos a, sin a, -sin e cos a) in
// the antenna's frame.
double simulatedbeam(double azimuth, double elevation);

// The last command that could move the rotator was the stop command. (Polls of the position come
// from the analyser simulator too, to the end.)
bool leftstopped(const RunResult& r);

// A session file's rows, split at the commas; its header and column lines go to `header`.
std::vector<std::vector<std::string>> sessionrows(const std::string& text, std::vector<std::string>& header);

// Runs nec2c in the scratch folder on the deck (written there as NAME.nec); the output file's name.
std::string runnec(const Scratch& scratch, const std::string& name, const std::string& deck);

// A half-wave dipole at 433.92 MHz along the y axis, broadside to x: the horizontal plane every
// degree.
extern const std::string dipoledeck;

// The byte text of the commands received, one per line, for readable comparisons.
std::string wiretext(const std::vector<Received>& wire);

}  // namespace antscan::e2e
