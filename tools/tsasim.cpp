// tsasim: a stand-in for the TinySA analyser on a pseudo-terminal, for demonstrations and tests.
//
// It prints the device path of its end of the line (and can make a symbolic link to it), then
// answers like the analyser's console: each command line is echoed with CR LF and followed by the
// prompt "ch> ", and "data 2" sends one level in dB per line for the points of the last sweep,
// drawn from a directional antenna's pattern turned once through 360 degrees. Options inject the
// faults that tests need; --record logs every received line with its arrival time.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Options {
    std::string link;
    std::string record;
    bool echo = true;
    bool silent = false;
    int extralines = 0;
    bool junk = false;
    bool badutf8 = false;
    long levels = -1;  // levels sent for "data 2"; -1: the sweep's point count
    long disconnectafter = -1;  // hang up after this many level lines
    std::string disconnecton;   // hang up on receiving this command ...
    double disconnectdelay = 0;  // ... this many seconds after it
    long randombytes = 0;        // send random bytes instead of levels
    double flood = 0;            // seconds of bytes without a line end before the levels
    double datadelay = 0;        // seconds before the levels start
    unsigned seed = 1;
};

const double pi = std::acos(-1.0);
volatile std::sig_atomic_t stopping = 0;
std::string linkpath;
int master = -1;
int slave = -1;
FILE* recordfile = nullptr;
const auto started = std::chrono::steady_clock::now();

extern "C" void onstop(int) { stopping = 1; }

void usage() {
    std::fprintf(stderr,
                 "usage: tsasim [--link PATH] [--record FILE] [--no-echo] [--silent] [--extra-lines N]\n"
                 "              [--junk] [--bad-utf8] [--levels N] [--disconnect-after N]\n"
                 "              [--disconnect-on COMMAND [--disconnect-delay SECONDS]] [--random-bytes N]\n"
                 "              [--flood SECONDS] [--data-delay SECONDS] [--seed N]\n");
    std::exit(2);
}

double elapsed() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Seconds on the monotonic clock, which the tests measure their own events with.
double monotonic() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void finish(int status) {
    if (recordfile) std::fclose(recordfile);
    if (!linkpath.empty()) ::unlink(linkpath.c_str());
    std::exit(status);
}

[[noreturn]] void disconnect() {
    // Closing both ends hangs the line up for the program on the other side.
    ::close(master);
    ::close(slave);
    finish(0);
}

void send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                if (stopping) finish(0);
                continue;
            }
            std::perror("tsasim: write");
            finish(1);
        }
        done += static_cast<std::size_t>(n);
    }
}

// Relative voltage of a six-element end-fire array with a forward-leaning element pattern: a main
// lobe at 0 degrees, side lobes either side, a small back lobe.
double pattern(double degrees) {
    const double theta = degrees * pi / 180;
    const int n = 6;
    const double kd = 2 * pi * 0.3;
    const double psi = kd * (std::cos(theta) - 1) - pi / n / 2;
    const double af = std::abs(std::sin(n * psi / 2) / (n * std::sin(psi / 2)));
    const double peak = std::abs(std::sin(n * (-pi / n / 2) / 2) / (n * std::sin(-pi / n / 2 / 2)));
    const double element = 0.6 + 0.4 * std::cos(theta);
    return af / peak * element;
}

void sendlevels(const Options& o, long points, std::mt19937& rng) {
    if (o.datadelay > 0) ::usleep(static_cast<useconds_t>(o.datadelay * 1e6));
    if (o.flood > 0) {
        const std::string chunk(4096, 'x');
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.flood);
        while (std::chrono::steady_clock::now() < end) send(chunk);
        send("\r\n");
    }
    if (o.randombytes > 0) {
        std::string bytes;
        std::uniform_int_distribution<int> byte(0, 255);
        for (long i = 0; i < o.randombytes; ++i) bytes += static_cast<char>(byte(rng));
        send(bytes);
        return;
    }
    const long count = o.levels >= 0 ? o.levels : points;
    std::normal_distribution<double> noise(0.0, 0.25);
    for (long i = 0; i < count; ++i) {
        if (o.disconnectafter >= 0 && i == o.disconnectafter) disconnect();
        const double angle = points > 1 ? 360.0 * static_cast<double>(i) / static_cast<double>(points - 1) : 0.0;
        double db = 20 * std::log10(pattern(angle) + 1e-3) - 32.0 + noise(rng);
        if (db < -75) db = -75 + noise(rng);
        char line[64];
        std::snprintf(line, sizeof line, "%e\r\n", db);
        if (o.junk && i % 7 == 3) send("ch> \r\n" + std::string(i % 2 ? "-42.0 dBm\r\n" : "overload\r\n"));
        if (o.badutf8 && i % 11 == 5) send("-4\xff" "2.0\r\n\xc3\x28\r\n");
        send(line);
    }
}

void record(const std::string& line) {
    if (!recordfile) return;
    std::fprintf(recordfile, "%.6f ", monotonic());
    for (const char c : line) std::fprintf(recordfile, "%02x", static_cast<unsigned char>(c));
    std::fputc('\n', recordfile);
    std::fflush(recordfile);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (a == "--link") o.link = value();
        else if (a == "--record") o.record = value();
        else if (a == "--no-echo") o.echo = false;
        else if (a == "--silent") o.silent = true;
        else if (a == "--extra-lines") o.extralines = std::atoi(value().c_str());
        else if (a == "--junk") o.junk = true;
        else if (a == "--bad-utf8") o.badutf8 = true;
        else if (a == "--levels") o.levels = std::atol(value().c_str());
        else if (a == "--disconnect-after") o.disconnectafter = std::atol(value().c_str());
        else if (a == "--disconnect-on") o.disconnecton = value();
        else if (a == "--disconnect-delay") o.disconnectdelay = std::atof(value().c_str());
        else if (a == "--random-bytes") o.randombytes = std::atol(value().c_str());
        else if (a == "--flood") o.flood = std::atof(value().c_str());
        else if (a == "--data-delay") o.datadelay = std::atof(value().c_str());
        else if (a == "--seed") o.seed = static_cast<unsigned>(std::atol(value().c_str()));
        else usage();
    }

    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("tsasim: cannot make a pseudo-terminal");
        return 1;
    }
    const std::string path = ::ptsname(master);
    // Holding the far end open keeps the line up between the program's opens and closes.
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        std::perror("tsasim: cannot open the pseudo-terminal");
        return 1;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);

    struct sigaction sa{};
    sa.sa_handler = onstop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (!o.record.empty()) {
        recordfile = std::fopen(o.record.c_str(), "w");
        if (!recordfile) {
            std::perror(("tsasim: " + o.record).c_str());
            return 1;
        }
    }
    if (!o.link.empty()) {
        ::unlink(o.link.c_str());
        if (::symlink(path.c_str(), o.link.c_str()) != 0) {
            std::perror(("tsasim: cannot link " + o.link).c_str());
            return 1;
        }
        linkpath = o.link;
    }
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    std::mt19937 rng(o.seed);
    long points = 450;
    std::string line;     // the bytes of the line being received, for the record
    std::string command;  // the command being typed
    double hangupat = -1;
    char buf[4096];
    while (!stopping) {
        int timeout = -1;
        if (hangupat >= 0) {
            const double left = hangupat - elapsed();
            if (left <= 0) disconnect();
            timeout = static_cast<int>(left * 1000) + 1;
        }
        pollfd p{master, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout);
        if (ready <= 0) continue;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) continue;
        // Record the whole chunk first, so that a command that makes us hang up is on record.
        std::vector<std::string> commands;
        for (ssize_t k = 0; k < n; ++k) {
            const char c = buf[k];
            line += c;
            if (c == '\n') {
                record(line);
                line.clear();
            }
            if (c != '\r' && c != '\n') {
                command += c;
            } else if (!command.empty()) {
                commands.push_back(command);
                command.clear();
            }
        }
        for (const std::string& cmd : commands) {
            if (!o.disconnecton.empty() && cmd == o.disconnecton) {
                if (o.disconnectdelay <= 0) disconnect();
                hangupat = elapsed() + o.disconnectdelay;
            }
            if (o.silent) continue;
            if (o.echo) send(cmd + "\r\n");
            for (int x = 0; x < o.extralines; ++x) send("extra reply line " + std::to_string(x + 1) + "\r\n");
            // "sweep cw <frequency>M <points>": the point count is the last word.
            if (cmd.rfind("sweep cw ", 0) == 0) points = std::atol(cmd.c_str() + cmd.find_last_of(' ') + 1);
            if (cmd == "data 2") sendlevels(o, points, rng);
            send("ch> ");
        }
    }
    finish(0);
}
