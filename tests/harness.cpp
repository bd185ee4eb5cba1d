/*
 * Runs the antscan program end to end and reads back what happened. runscan starts an optional
 * rotator process first, because the analyser simulator is given its port. It then starts the
 * simulator, whose first output line names its pseudo-terminal, and maps that device to a COM name
 * under Wine. After writing the settings it hands over to runprogram, which polls the child and
 * records each growth of its console output. runprogram can also run a shell action or send SIGINT
 * once the output ends with given text. Once the helpers are stopped, their log files in the
 * scratch folder are parsed into the RunResult.
 */
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sched.h>
#include <sys/mount.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace antscan::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Null when the variable is unset; underwine() decides everything Wine-related from this alone.
const char* wineexe() { return std::getenv("ANTSCAN_E2E_WINE"); }

// An unset or empty WINEPREFIX falls back to the compile-time ANTSCAN_WINEPREFIX.
const char* wineprefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    return prefix && *prefix ? prefix : ANTSCAN_WINEPREFIX;
}

// Drops only a CR that is directly followed by LF: "a\r\nb\r" becomes "a\nb\r", so a lone CR
// survives.
std::string foldcrlf(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// Reads the whole file as bytes; a missing file gives an empty string, since the failed stream
// yields nothing.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Used only in forked children: execvp searches PATH, and if it returns, the child exits 127,
// which statusof reports unchanged.
[[noreturn]] void execor127(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// Folds a wait status into one number: a normal exit gives its code, and a signal gives 128 plus
// the signal, so SIGKILL (9) reads 137.
int statusof(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// The first line a child writes to the pipe, waiting up to 5 s for it; closes the pipe.
std::string firstline(int fd) {
    // Each byte gets its own 5 s poll, so the line ends at a newline, at end of file or after 5 s
    // of silence. Text read before a timeout is returned without its newline. After the close, any
    // further output from the helper has no reader.
    std::string line;
    char c;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
    ::close(fd);
    return line;
}

// Starts a helper program (the simulator, a rotator) with its standard output on a pipe, whose
// read end is returned in `stdoutfd`.
pid_t spawnhelper(const std::vector<std::string>& argv, int& stdoutfd) {
    // The child keeps only the pipe's write end as its standard output; the parent keeps only the
    // read end, so end of file arrives when the child closes it.
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        execor127(argv);
    }
    ::close(out[1]);
    stdoutfd = out[0];
    return pid;
}

// Terminates the helper and reaps it so that no zombie stays behind; its exit status is discarded.
void stophelper(pid_t pid) {
    ::kill(pid, SIGTERM);
    int raw;
    ::waitpid(pid, &raw, 0);
}

// Owns the simulator process for its lifetime. The device path comes from the simulator's first
// output line, and the destructor stops the process.
struct Simulator {
    pid_t pid = -1;
    std::string device;

    // `record` receives the lines the simulator gets and `sent` the level lines it sends; runscan
    // parses both after the destructor has run.
    Simulator(const std::vector<std::string>& options, const std::string& record, const std::string& sent) {
        std::vector<std::string> argv = {TSASIM_BIN, "--record", record, "--sent", sent};
        // Scenarios that name no model check the program's own rules against the plain console.
        if (std::find(options.begin(), options.end(), "--model") == options.end()) {
            argv.insert(argv.end(), {"--model", "plain"});
        }
        // The caller's options come after the default model, and the check above looks for
        // "--model" only as a whole element.
        argv.insert(argv.end(), options.begin(), options.end());
        int out = -1;
        pid = spawnhelper(argv, out);
        device = firstline(out);  // names the device
        // An empty first line covers a failed exec (exit 127 with no output) as well as 5 s of
        // silence.
        if (device.empty()) throw std::runtime_error("the simulator did not start");
    }
    // Runs even when the constructor left pid at -1 only if construction finished; an exception
    // thrown above skips it and leaves the child to the test process.
    ~Simulator() { stophelper(pid); }
};

// Uses a fresh socket for each attempt, so repeated polling leaves no half-open descriptor.
bool connectable(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Binding to port 0 on loopback lets the kernel pick an unused port, which getsockname reads back.
// The socket is closed before the caller's process binds that number.
int freeport() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// The stand-in rotator, or rotctld with its dummy rotator, listening on a port of its own.
struct RotatorProcess {
    // Stays -1 when no rotator was asked for, and the destructor then does nothing.
    pid_t pid = -1;
    // 0 means no rotator; runscan passes --rotator to the simulator only when this is positive.
    int port = 0;

    RotatorProcess(const std::vector<std::string>& options, const std::string& record) {
        // Empty options mean the run has no rotator.
        if (options.empty()) return;
        const bool real = options.front() == "rotctld";
        // rotctld is told its port, so one is chosen here; the other rotator reports its own on
        // its first line.
        if (real) port = freeport();
        std::vector<std::string> argv;
        if (real) {
            argv = {"rotctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)};
            // Options after the word "rotctld" pass straight through to it.
            argv.insert(argv.end(), options.begin() + 1, options.end());
        } else {
            argv = {ROTSIM_BIN, "--record", record};
            argv.insert(argv.end(), options.begin(), options.end());
        }
        int out = -1;
        pid = spawnhelper(argv, out);
        if (real) {
            ::close(out);  // rotctld says nothing; its port is the one chosen above
        } else {
            // atoi gives 0 for a missing or non-numeric line, and the check below then throws.
            port = std::atoi(firstline(out).c_str());  // the port it listens on
        }
        // Polls up to 100 times at 50 ms, about 5 s, until the port accepts a connection, since a
        // started process may not be listening yet.
        for (int i = 0; i < 100 && !(port > 0 && connectable(port)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (port <= 0 || !connectable(port)) throw std::runtime_error("the rotator did not start");
    }
    ~RotatorProcess() {
        if (pid >= 0) stophelper(pid);
    }
};

// Under Wine the pseudo-terminal is reached as a COM port: a link in the prefix's dosdevices.
struct ComPort {
    // What goes into the settings for @PORT@: the device path natively, or "COMn" under Wine.
    std::string name;
    // The symlink made in the prefix, removed by the destructor; it stays empty natively.
    std::string link;

    explicit ComPort(const std::string& device) {
        if (!underwine()) {
            name = device;
            return;
        }
        const char* prefix = wineprefix();
        // Parallel tests each take a free COM number; symlink() fails on one in use.
        for (int n = 10 + static_cast<int>(::getpid() % 200);; ++n) {
            link = std::string(prefix) + "/dosdevices/com" + std::to_string(n);
            if (::symlink(device.c_str(), link.c_str()) == 0) {
                name = "COM" + std::to_string(n);
                return;
            }
            if (errno != EEXIST || n > 10000) throw std::runtime_error("cannot map a COM port");
        }
    }
    ~ComPort() {
        if (!link.empty()) ::unlink(link.c_str());
    }
};

// Turns pairs of hex digits into bytes, so "4142" becomes "AB"; a last lone digit is dropped.
std::string fromhex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Each record is a time and a hex field separated by whitespace; reading stops at the first record
// that does not parse.
std::vector<Received> readwire(const std::string& path) {
    std::vector<Received> wire;
    std::ifstream in(path);
    double t;
    std::string hex;
    while (in >> t >> hex) wire.push_back({t, fromhex(hex)});
    return wire;
}

}  // namespace

bool underwine() { return wineexe() != nullptr; }

// Seconds since steady_clock's own epoch, as a double, so differences between calls are
// meaningful.
double monotonic() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Looks for an exact match with CR LF appended, so a received line carrying other bytes or a
// different ending does not count.
double receivedat(const RunResult& r, const std::string& command) {
    for (const Received& w : r.wire) {
        if (w.bytes == command + "\r\n") return w.t;
    }
    ADD_FAILURE() << "the analyser never received: " << command;
    return r.ended;
}

// Finds the text's first position in the final output, then the earliest recorded growth long
// enough to contain all of it. Text that appeared only after the last look has no such entry, and
// the run's end is returned.
double shownat(const RunResult& r, const std::string& text) {
    const std::size_t at = r.out.find(text);
    if (at == std::string::npos) {
        ADD_FAILURE() << "never shown: " << text;
        return r.ended;
    }
    for (const Shown& s : r.shown) {
        if (s.length >= at + text.size()) return s.t;
    }
    return r.ended;
}

namespace {

// Decided at compile time. GCC signals AddressSanitizer through __SANITIZE_ADDRESS__, and Clang
// through __has_feature for address or undefined-behaviour sanitizers.
bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace

// For example, 1.0 s natively, 2.0 s in a sanitizer build, 2.5 s under Wine and 3.5 s with both.
double atonce() { return (sanitized() ? 2.0 : 1.0) + (underwine() ? 1.5 : 0.0); }

// For example, 0.3 s natively and 0.75 + 0.7 = 1.45 s in a sanitizer build under Wine.
double waitover() { return (sanitized() ? 0.75 : 0.3) + (underwine() ? 0.7 : 0.0); }

void expectwithin(const std::string& kind, double measured, double lo, double hi, const std::string& what) {
    EXPECT_GE(measured, lo) << what;
    EXPECT_LT(measured, hi) << what;
    const char* log = std::getenv("ANTSCAN_MARGIN_LOG");
    if (!log || !*log) return;
    if (FILE* f = std::fopen(log, "a")) {
        // Writes one tab-separated line per check with the room left on each side. For example,
        // measured 1.2 in [1.0, 1.5) logs 0.200 and 0.300; a negative number marks a side that
        // failed.
        std::fprintf(f, "%s\t%.3f\t%.3f\t%s\n", kind.c_str(), measured - lo, hi - measured, what.c_str());
        std::fclose(f);
    }
}

Scratch::Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/antscan-e2e-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

Scratch::~Scratch() {
    std::error_code ec;
    // Restores the owner's permissions first so that a folder a test made read-only can still be
    // emptied. Errors are swallowed, so a destructor never throws.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
}

std::string Scratch::read(const std::string& name) const { return slurp(path(name)); }

std::string readfile(const std::string& path) { return slurp(path); }

// Formats every whole second from startedat to endedat inclusive as a local time stamp and
// compares the strings. A run inside one second checks that second alone.
bool stampedduring(const std::string& stamp, const RunResult& r) {
    for (std::time_t t = static_cast<std::time_t>(r.startedat); t <= static_cast<std::time_t>(r.endedat); ++t) {
        char buf[64];
        std::strftime(buf, sizeof buf, "%d/%m/%y %H:%M:%S", std::localtime(&t));
        if (stamp == buf) return true;
    }
    return false;
}

bool Scratch::exists(const std::string& name) const { return fs::exists(path(name)); }

std::vector<std::string> Scratch::files() const {
    std::vector<std::string> names;
    // Lists only the top level of the folder; the names are sorted so that comparisons do not
    // depend on directory order.
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string settingswith(const std::vector<std::string>& change) {
    // Default settings kept as one line per entry. Replacement matches a line's start against "KEY
    // =", so section headers such as [TSA] can never be replaced.
    std::vector<std::string> lines = {"[PORTS]",      "TSAPORT = @PORT@", "[TSA]",          "ULTRA = False",
                                      "POINTS = 12",  "NORM = 99",        "ANGLES = 360",   "TROT = 1",
                                      "[POLPLT]",     "MYCALL = G4XYZ",   "PATH ="};
    for (const std::string& c : change) {
        // The key is everything before the first " =". For example, "POINTS = 24" replaces "POINTS
        // = 12", and a change whose key matches no line throws.
        const std::string key = c.substr(0, c.find(" ="));
        auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(key + " =", 0) == 0; });
        if (it == lines.end()) throw std::runtime_error("no key " + key);
        *it = c;
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

namespace {

// In a child about to start a Windows program: Wine headless and quiet, with no .NET or HTML engines.
void winechildenvironment() {
    ::unsetenv("DISPLAY");
    ::setenv("WINEPREFIX", wineprefix(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree=;mshtml=", 1);
}

// Wine's server outlives the programs it serves and keeps the streams of the first one: it starts
// here, detached, so that no test's console capture waits for it or receives its output.
void startwineserver() {
    // Runs the server with all three standard streams on /dev/null, so nothing it inherits ties it
    // to a test's capture files. The parent then waits for that process to return.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("WINEPREFIX", wineprefix(), 1);
        execor127({"wineserver", "-p"});
    }
    int raw;
    ::waitpid(pid, &raw, 0);
}

// Runs antscan once in the scratch folder with the given typing; fills the console part of `result`.
void runprogram(const Scratch& scratch, const std::string& input, const Scenario& scenario, RunResult& result) {
    const std::string outpath = scratch.path("console.out");
    const std::string errpath = scratch.path("console.err");
    // Started before the program's fork so that the first Wine process does not become the server
    // holding the console files.
    if (underwine()) startwineserver();
    // An ordinary user may not reach the build folder (a checkout under /root): it runs a copy.
    std::string program = ANTSCAN_BIN;
    std::string copydir;
    // Only root needs the copy, since only root switches to "nobody" below. The folder and binary
    // are opened to everyone with mode 0755.
    if (scenario.unprivileged && ::geteuid() == 0 && !underwine()) {
        std::string pattern = "/tmp/antscan-bin-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        copydir = pattern;
        ::chmod(copydir.c_str(), 0755);
        program = copydir + "/antscan";
        fs::copy_file(ANTSCAN_BIN, program);
        ::chmod(program.c_str(), 0755);
    }
    int in[2];
    if (::pipe(in) != 0) throw std::runtime_error("pipe failed");
    // The wall-clock start and the monotonic and calendar stamps are all taken before the fork, so
    // the child's start-up counts toward the run.
    const auto start = Clock::now();
    result.started = monotonic();
    result.startedat = static_cast<long long>(std::time(nullptr));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        const int o = ::open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        // Distinct early exit codes tell setup failures apart from the program's own codes: 126
        // for chdir, 125 for dropping privileges, 124 for the mount, 127 for exec.
        if (::chdir(scratch.dir().c_str()) != 0) ::_exit(126);
        if (scenario.filesizelimit >= 0) {
            // Soft and hard limits are equal, so the program cannot raise its own limit.
            const rlimit limit{static_cast<rlim_t>(scenario.filesizelimit), static_cast<rlim_t>(scenario.filesizelimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (!scenario.sysclasstty.empty()) {
            // The mount namespace is new, and / is made recursively private before the bind.
            // Without that, the bind over /sys/class/tty could propagate to the machine's own
            // mounts.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(scenario.sysclasstty.c_str(), "/sys/class/tty", nullptr, MS_BIND, nullptr) != 0) {
                ::_exit(124);
            }
        }
        if (scenario.unprivileged && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // Supplementary groups and the group must go before setuid; once the user is "nobody",
            // changing them is no longer permitted.
            if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0) {
                ::_exit(125);
            }
        }
        std::vector<std::string> argv = {program};
        if (underwine()) {
            winechildenvironment();
            argv = {"wine", wineexe()};
        }
        argv.insert(argv.end(), scenario.args.begin(), scenario.args.end());
        // script gives the program a pseudo-terminal as its console; -e makes script's exit status
        // the program's.
        if (scenario.terminal) execor127({"script", "-qefc", program, "/dev/null"});
        execor127(argv);
    }
    ::close(in[0]);
    // All typing is written at once before any output is read, so the program finds it waiting at
    // each prompt.
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
        throw std::runtime_error("cannot type the input");
    }
    // For an interrupt the input stays open, so that the program waits at its prompt.
    if (scenario.interruptat.empty()) {
        ::close(in[1]);
        in[1] = -1;
    }
    const auto deadline = start + std::chrono::seconds(240);
    bool interrupted = scenario.interruptat.empty();
    bool acted = scenario.actionat.empty();
    double lastlook = result.started;
    int raw = 0;
    for (;;) {
        rusage usage{};
        // WNOHANG keeps the loop polling. The resource usage, and so the peak memory, is taken
        // only from the call that reaps the child.
        const pid_t done = ::wait4(pid, &raw, WNOHANG, &usage);
        if (done == pid) result.maxrsskib = usage.ru_maxrss;
        if (done == pid) break;
        // After 240 s the child is killed; status then reads 137 and err starts with the timeout
        // message.
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            result.err = "the run did not end within 240 s\n";
            break;
        }
        // Output that is new since the last look appeared after that look began: stamping it with
        // that moment keeps a measured wait from reading shorter than it was.
        const double now = monotonic();
        const std::string sofar = foldcrlf(slurp(outpath));
        // Adds an entry only when the folded length changed, so shown holds strictly growing
        // lengths.
        if (sofar.size() != (result.shown.empty() ? 0 : result.shown.back().length)) {
            result.shown.push_back({lastlook, sofar.size()});
        }
        lastlook = now;
        if (!acted) {
            const std::string& mark = scenario.actionat;
            // The mark must be at the very end of the output at a look. If the program prints more
            // before the next look, the action never runs.
            if (sofar.size() >= mark.size() && sofar.compare(sofar.size() - mark.size(), mark.size(), mark) == 0) {
                // The action runs in the scratch folder through the shell while the program keeps
                // running. The harness loop is blocked until the action returns.
                const std::string command = "cd '" + scratch.dir() + "' && " + scenario.action;
                if (std::system(command.c_str()) != 0) ADD_FAILURE() << "the action failed: " << scenario.action;
                acted = true;
            }
        }
        if (!interrupted) {
            const std::string& mark = scenario.interruptat;
            if (sofar.size() >= mark.size() && sofar.compare(sofar.size() - mark.size(), mark.size(), mark) == 0) {
                // The delay runs inside the loop, so no looks happen during it.
                std::this_thread::sleep_for(std::chrono::duration<double>(scenario.interruptdelay));
                ::kill(pid, SIGINT);
                interrupted = true;
                // Stays default-constructed when no interrupt was sent.
                result.interruptedat = Clock::now();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.endedafter = Clock::now();
    result.ended = monotonic();
    result.seconds = std::chrono::duration<double>(result.endedafter - start).count();
    result.endedat = static_cast<long long>(std::time(nullptr));
    // The input is closed here only for interrupt runs, where it was kept open until the end.
    if (in[1] >= 0) ::close(in[1]);
    result.status = statusof(raw);
    result.out = foldcrlf(slurp(outpath));
    // Appended so that a timeout message set above stays in front of the program's own error
    // output.
    result.err += foldcrlf(slurp(errpath));
    ::unlink(outpath.c_str());
    ::unlink(errpath.c_str());
    if (!copydir.empty()) {
        std::error_code ec;
        fs::remove_all(copydir, ec);
    }
}

}  // namespace

// The block makes the destructors run before the logs are read. ComPort unlinks its link, then the
// simulator and the rotator are stopped and reaped, so their record files are complete.
RunResult runscan(const Scratch& scratch, const Scenario& scenario) {
    const std::string record = scratch.path("wire.log");
    const std::string sent = scratch.path("sent.log");
    const std::string rotatorrecord = scratch.path("rotator.log");
    RunResult result;
    {
        // Started before the simulator, which is given the rotator's port when there is one.
        RotatorProcess rotator(scenario.rotator, rotatorrecord);
        std::vector<std::string> simargs = scenario.simargs;
        if (rotator.port > 0) {
            simargs.insert(simargs.end(), {"--rotator", std::to_string(rotator.port), "--rotator-start",
                                           std::to_string(scenario.rotatorstart)});
        }
        Simulator sim(simargs, record, sent);
        ComPort port(sim.device);
        if (scenario.unprivileged) {
            // The other user needs the line and the folder; the folder's own modes stay the test's.
            ::chmod(sim.device.c_str(), 0666);
            ::chmod(scratch.dir().c_str(), 0755);
        }
        // Replaces every "@PORT@" (6 characters) with the COM or device name and every "@ROTPORT@"
        // (9 characters) with the rotator's port. A run without a rotator gets 0.
        auto writesettings = [&](std::string settings) {
            for (std::size_t at; (at = settings.find("@PORT@")) != std::string::npos;) settings.replace(at, 6, port.name);
            for (std::size_t at; (at = settings.find("@ROTPORT@")) != std::string::npos;) {
                settings.replace(at, 9, std::to_string(rotator.port));
            }
            scratch.write("Skellarith.config", settings);
        };
        if (scenario.writesettings) writesettings(scenario.settings);
        runprogram(scratch, scenario.input, scenario, result);
        if (!scenario.followup.empty()) {
            if (!scenario.followupsettings.empty()) writesettings(scenario.followupsettings);
            RunResult next;
            // A default Scenario: no arguments, no interrupt, action, limits or user switch. It
            // uses the same folder, simulator and rotator, so the wire and sent logs hold both
            // runs.
            runprogram(scratch, scenario.followup, Scenario{}, next);
            result.followupstatus = next.status;
            result.followupout = next.out;
            result.followuperr = next.err;
            result.followupseconds = next.seconds;
        }
    }
    result.wire = readwire(record);
    ::unlink(record.c_str());
    {
        // Each record is a time, then the rest of the line as the command, so a command may
        // contain spaces.
        std::ifstream in(rotatorrecord);
        double t;
        std::string command;
        while (in >> t && std::getline(in >> std::ws, command)) result.rotatorcommands.push_back({t, command});
    }
    ::unlink(rotatorrecord.c_str());
    std::ifstream levels(sent);
    // One hex-encoded level line per line of the file.
    for (std::string hex; std::getline(levels, hex);) result.sent.push_back(fromhex(hex));
    levels.close();
    ::unlink(sent.c_str());
    return result;
}

// Handles only two-byte UTF-8 sequences led by C2 or C3. For example, "é" (C3 A9) becomes (3 << 6)
// | 0x29 = 0xE9, and C2 A0 becomes 0xA0. All other bytes are copied unchanged.
std::string systemtext(const std::string& utf8) {
    if (!underwine()) return utf8;
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            // U+00A0 to U+00FF: the same code in Windows-1252.
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Waits for plpview with no deadline, and its input is /dev/null. Only status, out and err are
// filled.
RunResult runplpview(const Scratch& scratch, const std::vector<std::string>& args) {
    const std::string outpath = scratch.path("plpview.out");
    const std::string errpath = scratch.path("plpview.err");
    if (underwine()) startwineserver();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (::chdir(scratch.dir().c_str()) != 0) ::_exit(126);
        std::vector<std::string> argv;
        if (underwine()) {
            winechildenvironment();
            const std::string exe = wineexe();
            // Takes the directory of the Wine executable's path; with no '/', find_last_of gives
            // npos, npos + 1 is 0, and the name alone remains.
            argv = {"wine", exe.substr(0, exe.find_last_of('/') + 1) + "plpview.exe"};
        } else {
            argv = {PLPVIEW_BIN};
        }
        argv.insert(argv.end(), args.begin(), args.end());
        execor127(argv);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    RunResult result;
    result.status = statusof(raw);
    result.out = foldcrlf(slurp(outpath));
    result.err = foldcrlf(slurp(errpath));
    ::unlink(outpath.c_str());
    ::unlink(errpath.c_str());
    return result;
}

// For example, "a\r\nb" gives {"a", "b<no CR LF>"}. Text ending in CR LF gets no marker, and an
// empty file gives no lines.
std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < file.size()) {
        const std::size_t end = file.find("\r\n", pos);
        if (end == std::string::npos) {
            out.push_back(file.substr(pos) + "<no CR LF>");
            break;
        }
        out.push_back(file.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

// Returns the rest of that line after the mark, or the rest of the output when no newline follows;
// "?" when the line is missing.
std::string portof(const std::string& out) {
    const std::string mark = "Listening for TSA on port ";
    const std::size_t at = out.find(mark);
    if (at == std::string::npos) return "?";
    return out.substr(at + mark.size(), out.find('\n', at) - at - mark.size());
}

// Angles are converted to radians, and theta is the source's angle from the x axis, clamped so
// that acos stays defined.
double simulatedbeam(double adeg, double edeg) {
    const double pi = std::acos(-1.0);
    const double a = adeg * pi / 180, e = edeg * pi / 180;
    const double x = std::cos(e) * std::cos(a), z = -std::sin(e) * std::cos(a);
    const double theta = std::acos(std::max(-1.0, std::min(1.0, x)));
    const int n = 6;
    const double kd = 2 * pi * 0.3;
    const double psi = kd * (std::cos(theta) - 1) - pi / n / 2;
    // af is the normalised array factor of n = 6 elements with phase psi. peak is af at theta 0,
    // where psi is just -pi/n/2, so af / peak is 1 on the boresight.
    const double af = std::abs(std::sin(n * psi / 2) / (n * std::sin(psi / 2)));
    const double peak = std::abs(std::sin(n * (-pi / n / 2) / 2) / (n * std::sin(-pi / n / 2 / 2)));
    // Two shaping factors: (0.6 + 0.4 cos theta) goes from 1 on the boresight to 0.2 behind it,
    // and (1 - 0.3 z) spans 0.7 to 1.3 with the vertical component.
    const double v = af / peak * (0.6 + 0.4 * std::cos(theta)) * (1 - 0.3 * z);
    const double signal = 20 * std::log10(v + 1e-5) - 70.0;
    // Adds the -120 dBm floor as power, not in dB, so levels far below it settle near -120.
    const double db = 10 * std::log10(std::pow(10.0, signal / 10) + std::pow(10.0, -120.0 / 10));
    // Rounds to the nearest quarter dB; for example, -70.13 × 4 = -280.52 rounds to -281, giving
    // -70.25.
    return std::round(db * 4) / 4;
}

bool leftstopped(const RunResult& r) {
    for (auto it = r.rotatorcommands.rbegin(); it != r.rotatorcommands.rend(); ++it) {
        // "p", "_" and "\dump_state" are skipped, so the latest other command decides; there it
        // must be exactly "S". With no such command the answer is false.
        if (it->bytes != "p" && it->bytes != "_" && it->bytes != "\\dump_state") return it->bytes == "S";
    }
    return false;
}

std::string wiretext(const std::vector<Received>& wire) {
    std::string text;
    for (const Received& r : wire) text += r.bytes;
    return text;
}

std::string runnec(const Scratch& scratch, const std::string& name, const std::string& deck) {
    scratch.write(name + ".nec", deck);
    // Runs through the shell in the scratch folder with its output discarded; a nonzero status
    // fails the test but still returns the name.
    const std::string command = "cd '" + scratch.dir() + "' && nec2c -i " + name + ".nec -o " + name + ".out >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "nec2c failed";
    // The name is relative to the scratch folder, ready for Scratch::read.
    return name + ".out";
}

const std::string dipoledeck =
    "CM half-wave dipole along y\nCE\nGW 1 21 0 -0.1643 0 0 0.1643 0 0.001\nGE 0\nEX 0 1 11 0 1 0\n"
    "FR 0 1 0 0 433.92 0\nRP 0 1 361 1000 90 0 0 1\nEN\n";

// Lines that begin with "# " or "cut," go to the caller's header in order, and every other line
// becomes a row. A last line without CR LF keeps the marker from lines() in its final cell.
std::vector<std::vector<std::string>> sessionrows(const std::string& text, std::vector<std::string>& header) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines(text)) {
        if (line.rfind("# ", 0) == 0 || line.rfind("cut,", 0) == 0) {
            header.push_back(line);
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
        // getline yields nothing after a final comma, so the empty last cell is added here: "a,b,"
        // gives {"a", "b", ""}.
        if (!line.empty() && line.back() == ',') cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace antscan::e2e
