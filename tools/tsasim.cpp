// tsasim: a stand-in for the TinySA analyser on a pseudo-terminal, for demonstrations and tests.
//
// It prints the device path of its end of the line (and can make a symbolic link to it), then
// answers like the analyser's console. With --model basic (the default) or --model ultra it
// behaves as the real firmware's console does: a greeting waits for the first program that opens
// the port; every byte of 0x20 and above is echoed as it arrives, CR echoes as CR LF and runs the
// line, LF and other control bytes are dropped, BS and DEL erase; a line holds 47 characters and
// 4 arguments; every line, the empty and unknown ones too, is followed by the prompt "ch> ".
// "data 2" sends one level per point of the model's own sweep (290 on the basic model, 450 on the
// Ultra, --points to change it; a change of input resets the basic model to 290), printed as the
// firmware prints them: %e with six decimals truncated, 0 for exactly zero, 0x19 for infinity.
// With --model plain it is the simple console that the program's own rules are checked against:
// each command line is echoed whole, followed by the prompt, and "data 2" sends the point count
// of the last sweep command. The levels follow a directional antenna's pattern (or a dipole's, with
// --antenna dipole) turned once through 360 degrees; with --rotator the antenna is where the
// rotator reports it, in azimuth and elevation, at each reading's moment of the sweep, and the
// array is a beam in three dimensions (--turned-after: turned on its mount after some sweeps).
// On the real models each level is the power sum of the source's signal and the range's noise
// (--floor: its mean level), and a sweep read while the file named by --source-off exists is the
// noise alone, as with the source switched off. The real models print their levels in
// the display unit (--unit: dBm, dBmV, dBuV, RAW, Vrms, Vpp, W, dBV) and trace 1 may hold its
// maths over earlier sweeps (--calc: OFF, MINH, MAXH, MAXD, AVER4, A16, AVER, QUASI), as "trace" and
// "calc" report and set them. Options inject the faults that tests need: --busy-on runs a command
// only after a delay, as the firmware runs console commands between sweep steps, holding back the
// echo of what arrives meanwhile; --split cuts a reading's line with a gap. --record logs every
// received line with its arrival time on the monotonic clock.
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

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

enum class Model { plain, basic, ultra };

struct Options {
    Model model = Model::basic;
    long points = -1;            // the real models' sweep points; -1: the model's default
    bool greeting = true;        // the real models greet the first program to open the port
    bool doubleprompt = false;   // some Ultra builds print the prompt twice
    bool oldfirmware = false;    // exact powers of ten print with ":" as the first digit
    std::vector<long> infinities;      // readings (from 1) sent as the negative infinity mark
    std::vector<long> plusinfinities;  // ... as the positive one
    std::vector<long> zeros;           // readings that are exactly 0 dB
    std::string unit = "dBm";    // the real models' display unit (firmware spelling)
    std::string calc = "OFF";    // trace 1's maths over sweeps
    std::string busyon;          // this command is run only after ...
    double busy = 0;             // ... this many seconds
    long split = -1;             // this reading's line comes in two parts with a gap between
    long turnedafter = -1;       // after this many sweeps the antenna is turned on its mount ...
    long turnedbefore = 0;       // ... or for the first this many
    bool prompt = true;          // plain model: the prompt after each reply
    std::string link;
    std::string record;
    std::string sent;
    bool echo = true;
    bool silent = false;
    int extralines = 0;
    bool junk = false;
    bool badutf8 = false;
    long levels = -1;  // levels sent for "data 2"; -1: the sweep's point count
    long disconnectafter = -1;  // hang up after this many level lines
    std::string disconnecton;   // hang up on receiving this command ...
    double disconnectdelay = 0;  // ... this many seconds after it
    long disconnectskip = 0;     // ... passing over its first this many arrivals
    long randombytes = 0;        // send random bytes instead of levels
    double flood = 0;            // seconds of bytes without a line end before the levels
    double datadelay = 0;        // seconds before the levels start
    unsigned seed = 1;
    double noise = 0.25;         // standard deviation of the levels' noise, in dB
    bool dipole = false;         // the antenna: a half-wave dipole instead of the end-fire array
    double gain = 0;             // dB added to every level (a stronger or weaker antenna)
    double floor = -120;         // the real models: the mean level of the range's noise, in dBm
    std::string sourceoff;       // the real models: while this file exists the source is off
    int rotatorport = -1;        // rotctld on 127.0.0.1 at this port turns the antenna: each
    double rotatorstart = 0;     // reading then takes the pattern at the azimuth of its moment,
                                 // less this azimuth (where the scan starts)
};

const double pi = std::acos(-1.0);
volatile std::sig_atomic_t stopping = 0;
std::string linkpath;
int master = -1;
int slave = -1;
FILE* recordfile = nullptr;
FILE* sentfile = nullptr;  // the level lines sent, for tests to compare the plot file with
const auto started = std::chrono::steady_clock::now();

extern "C" void onstop(int) { stopping = 1; }

void usage() {
    std::fprintf(stderr,
                 "usage: tsasim [--model basic|ultra|plain] [--points N] [--no-greeting] [--double-prompt]\n"
                 "              [--old-firmware] [--infinity K] [--plus-infinity K] [--zero K] [--no-prompt]\n"
                 "              [--link PATH] [--record FILE] [--sent FILE] [--no-echo] [--silent] [--extra-lines N]\n"
                 "              [--junk] [--bad-utf8] [--levels N] [--disconnect-after N]\n"
                 "              [--disconnect-on COMMAND [--disconnect-delay SECONDS] [--disconnect-skip N]]\n"
                 "              [--random-bytes N]\n"
                 "              [--flood SECONDS] [--data-delay SECONDS] [--seed N] [--noise DB]\n"
                 "              [--rotator PORT [--rotator-start AZIMUTH]] [--antenna array|dipole] [--gain DB]\n"
                 "              [--floor DBM] [--source-off FILE]\n"
                 "              [--unit UNIT] [--calc MODE] [--busy-on COMMAND --busy SECONDS] [--split K]\n"
                 "              [--turned-after SWEEPS] [--turned-before SWEEPS]\n");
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
    if (sentfile) std::fclose(sentfile);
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

bool listed(const std::vector<long>& list, long k) {
    for (const long x : list) {
        if (x == k) return true;
    }
    return false;
}

// A level as the real firmware prints it: %e with six decimals, truncated rather than rounded;
// 0 for exactly zero; 0x19 for infinity; in older builds ":" for the first digit of an exact
// power of ten, with the exponent one lower (-100 dB is -:.000000e+01).
std::string firmwarelevel(double db, bool oldfirmware) {
    if (std::isinf(db)) return db < 0 ? "-\x19" : "\x19";
    if (db == 0) return "0";
    char wide[64];
    std::snprintf(wide, sizeof wide, "%.12e", db);
    std::string text = wide;
    const std::size_t point = text.find('.');
    const std::size_t e = text.find('e');
    text = text.substr(0, point + 7) + text.substr(e);
    const std::size_t first = db < 0 ? 1 : 0;
    if (oldfirmware && text.compare(first, 8, "1.000000") == 0) {
        const int exponent = std::atoi(text.c_str() + text.find('e') + 1) - 1;
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text = text.substr(0, first) + ":.000000" + tail;
    }
    return text;
}

// A level in dBm in the display unit; 0x1D is the firmware's micro sign.
double inunit(double dbm, const std::string& unit) {
    const double watts = std::pow(10.0, dbm / 10) / 1000;
    const double vrms = std::sqrt(watts * 50);
    if (unit == "dBmV") return dbm + 46.98970004336019;
    if (unit == "dB\x1dV") return dbm + 106.98970004336019;
    if (unit == "dBV") return dbm - 13.010299956639813;
    if (unit == "W") return watts;
    if (unit == "Vrms") return vrms;
    if (unit == "Vpp") return vrms * 2 * std::sqrt(2.0);
    if (unit == "RAW") return (dbm + 174) * 32;
    return dbm;
}

// Trace 1's maths: the sweep's level merged with what the trace held from the sweeps before the
// scan, when the antenna stood still.
double withcalc(double db, double held, const std::string& calc) {
    if (std::isinf(db)) return db;
    if (calc == "MINH") return std::min(db, held);
    if (calc == "MAXH" || calc == "MAXD" || calc == "QUASI") return std::max(db, held);
    const double power = (std::pow(10.0, db / 10) + 3 * std::pow(10.0, held / 10)) / 4;  // averaging
    return 10 * std::log10(power);
}

struct Pointing {
    double azimuth = 0, elevation = 0;
};

// Where the rotator points now, asked of rotctld over a connection made on first use.
Pointing rotatorposition(const Options& o) {
    static int fd = -1;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(o.rotatorport));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            std::perror("tsasim: cannot reach the rotator");
            finish(1);
        }
    }
    if (::send(fd, "p\n", 2, MSG_NOSIGNAL) != 2) return {};
    std::string reply;
    char c;
    int lines = 0;
    while (lines < 2 && ::read(fd, &c, 1) == 1) {
        reply += c;
        if (c == '\n') ++lines;
    }
    return {std::atof(reply.c_str()), std::atof(reply.c_str() + std::min(reply.size(), reply.find('\n') + 1))};
}

// The scan angle at each reading of a sweep timed against the rotator; empty: the antenna is
// taken to turn evenly through 360 degrees over the sweep.
std::vector<double> sweepangles;
std::vector<double> sweepelevations;  // the rotator's elevation at each of them
long sweepsdone = 0;                  // sweeps started so far

// A half-wave dipole along the antenna's y' axis, in three dimensions: the angle from the wire
// depends on the azimuth alone (cos of it is sin a), whatever the elevation.
double dipole3d(double adeg, double) {
    const double s = std::sin(adeg * pi / 180);
    const double c = std::sqrt(std::max(0.0, 1 - s * s));
    if (c < 1e-9) return 0;
    return std::abs(std::cos(pi / 2 * s) / c);
}

// The antenna in three dimensions: the array's pattern about its boresight, stronger below the
// boresight than above it, polarised along its own y' axis. Azimuth a (from the scan's start,
// clockwise seen from above) and elevation e (the antenna tilted up, the elevation axis turning
// with the azimuth) put the source, in the antenna's frame (x' boresight, y' left, z' up), at
// (cos e cos a, sin a, -sin e cos a). An antenna turned on its mount (a quarter turn about its
// boresight) receives the source's polarisation cross-polar, 26 dB down.
double beam(double adeg, double edeg, bool turned) {
    const double a = adeg * pi / 180, e = edeg * pi / 180;
    double y = std::sin(a), z = -std::sin(e) * std::cos(a);
    const double x = std::cos(e) * std::cos(a);
    if (turned) {
        const double t = y;
        y = z;
        z = -t;
    }
    const double offaxis = std::acos(std::max(-1.0, std::min(1.0, x))) * 180 / pi;
    const double updown = 1 - 0.3 * z;
    return pattern(offaxis) * updown * (turned ? 0.05 : 1.0);
}

// The display unit and trace 1's maths, as the console reports and sets them.
std::string displayunit = "dBm";
std::string calcmode = "OFF";

// The antenna under test: the array, or a half-wave dipole broadside to 0 degrees (two main lobes,
// nulls off its ends).
double antenna(const Options& o, double degrees) {
    if (!o.dipole) return pattern(degrees);
    const double theta = degrees * pi / 180;
    const double c = std::cos(theta);
    if (std::abs(c) < 1e-9) return 0;
    return std::abs(std::cos(pi / 2 * std::sin(theta)) / c);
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
    std::normal_distribution<double> gauss(0.0, o.noise > 0 ? o.noise : 1.0);
    auto noise = [&](std::mt19937& g) { return o.noise > 0 ? gauss(g) : 0.0; };
    // The range's noise in dB scatters so that its 95th percentile lies 2 dB above its mean, as an
    // analyser's does in zero span at 10 kHz RBW; with --noise 0 it is steady at the floor.
    std::normal_distribution<double> floorgauss(0.0, 1.2);
    // The source is switched off or on between sweeps: a sweep read after the switch is all noise.
    const bool off = !o.sourceoff.empty() && ::access(o.sourceoff.c_str(), F_OK) == 0;
    std::string batch;
    for (long i = 0; i < count; ++i) {
        if (o.disconnectafter >= 0 && i == o.disconnectafter) {
            send(batch);
            disconnect();
        }
        double angle = points > 1 ? 360.0 * static_cast<double>(i) / static_cast<double>(points - 1) : 0.0;
        double elevation = 0;
        if (!sweepangles.empty()) {
            const std::size_t at = std::min(static_cast<std::size_t>(i), sweepangles.size() - 1);
            angle = sweepangles[at];
            elevation = sweepelevations[at];
        }
        const bool turned = (o.turnedafter >= 0 && sweepsdone > o.turnedafter) || sweepsdone <= o.turnedbefore;
        std::string line;
        if (o.model == Model::plain) {
            double db = 20 * std::log10(antenna(o, angle) + 1e-3) - 32.0 + o.gain + noise(rng);
            if (db < -75) db = -75 + noise(rng);
            char text[64];
            std::snprintf(text, sizeof text, "%e", db);
            line = text;
        } else {
            // The source's signal, 70 dB down at the pattern's peak, in power added to the range's
            // noise; its levels come in steps of 0.25 dB.
            auto level = [&](double degrees) {
                const double n = o.noise > 0 ? o.floor + floorgauss(rng) : o.floor;
                if (off) return std::round(n * 4) / 4;
                const double v = o.rotatorport < 0 ? antenna(o, degrees)
                                 : o.dipole        ? dipole3d(degrees, elevation)
                                                   : beam(degrees, elevation, turned);
                const double s = 20 * std::log10(v + 1e-5) - 70.0 + o.gain + noise(rng);
                const double db = 10 * std::log10(std::pow(10.0, s / 10) + std::pow(10.0, n / 10));
                return std::round(db * 4) / 4;
            };
            double db = level(angle);
            if (calcmode != "OFF") db = withcalc(db, level(sweepangles.empty() ? 0.0 : sweepangles.front()), calcmode);
            if (listed(o.zeros, i + 1)) db = 0;
            if (listed(o.infinities, i + 1)) db = -HUGE_VAL;
            if (listed(o.plusinfinities, i + 1)) db = HUGE_VAL;
            line = firmwarelevel(std::isinf(db) || db == 0 ? db : inunit(db, displayunit), o.oldfirmware);
        }
        if (o.junk && i % 7 == 3) batch += "ch> \r\n" + std::string(i % 2 ? "-42.0 dBm\r\n" : "overload\r\n");
        if (o.badutf8 && i % 11 == 5) batch += "-4\xff" "2.0\r\n\xc3\x28\r\n";
        if (o.split == i + 1) {
            // The line in two parts, with a gap longer than a reader's time-out between them.
            send(batch + line.substr(0, 4));
            batch.clear();
            ::usleep(250000);
            batch += line.substr(4) + "\r\n";
        } else {
            batch += line + "\r\n";
        }
        if (sentfile) {
            for (const char c : line) std::fprintf(sentfile, "%02x", static_cast<unsigned char>(c));
            std::fputc('\n', sentfile);
        }
        if (batch.size() >= 4096) {
            send(batch);
            batch.clear();
        }
    }
    send(batch);
    if (sentfile) std::fflush(sentfile);
}

void record(const std::string& line) {
    if (!recordfile) return;
    std::fprintf(recordfile, "%.6f ", monotonic());
    for (const char c : line) std::fprintf(recordfile, "%02x", static_cast<unsigned char>(c));
    std::fputc('\n', recordfile);
    std::fflush(recordfile);
}

long defaultpoints(const Options& o) { return o.model == Model::ultra ? 450 : 290; }

struct Console {
    std::string line;             // the command line being typed
    long points = 0;              // the sweep's point count
    std::string input = "low";    // the basic model's input
};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        const std::size_t end = line.find(' ', i);
        out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return out;
}

// Runs one command line of the real console; returns its output, prompt not included.
std::string runline(const Options& o, Console& con, const std::string& line, bool& senddata) {
    std::vector<std::string> args = words(line);
    if (args.empty()) return "?\r\n";
    if (args.size() > 5) return "too many arguments\r\n";
    const std::string& cmd = args[0];
    if (cmd == "mode") {
        if (o.model == Model::ultra && args.size() >= 2 && args[1] == "high") {
            return "usage: mode low|high input|output\r\n";
        }
        if (args.size() >= 2 && (args[1] == "low" || args[1] == "high") && args[1] != con.input) {
            con.input = args[1];
            con.points = defaultpoints(o);  // a change of input resets the sweep, --points or not
        }
        return "";
    }
    if (cmd == "data") {
        senddata = args.size() >= 2 && args[1] == "2";
        return "";
    }
    if (cmd == "trace") {
        static const char* const units[] = {"dBm", "dBmV", "dB\x1dV", "RAW", "Vrms", "Vpp", "W", "dBV"};
        if (args.size() == 1) return "1: " + displayunit + " -10.000000000 10.000000000 \r\n";
        for (const char* u : units) {
            if (args[1] == u) displayunit = u;
        }
        return "";
    }
    if (cmd == "calc") {
        static const char* const modes[] = {"OFF", "MINH", "MAXH", "MAXD", " AVER4", "A16", "AVER", "QUASI"};
        if (args.size() == 1) {
            return "usage: calc [{trace#}] off|minh|maxh|maxd|aver4|aver16|aver|quasi\r\n" + calcmode + "\r\n";
        }
        std::string want = args.back();
        for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (want == "AVER16") want = "A16";
        for (const char* m : modes) {
            std::string name = m;
            if (name.front() == ' ') name.erase(0, 1);
            if (want == name) calcmode = m;
        }
        return "";
    }
    if (cmd == "sweep" || cmd == "rbw" || cmd == "sweeptime" || cmd == "pause" || cmd == "resume") return "";
    return cmd + "?\r\n";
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
        if (a == "--model") {
            const std::string m = value();
            if (m == "basic") o.model = Model::basic;
            else if (m == "ultra") o.model = Model::ultra;
            else if (m == "plain") o.model = Model::plain;
            else usage();
        }
        else if (a == "--points") o.points = std::atol(value().c_str());
        else if (a == "--no-greeting") o.greeting = false;
        else if (a == "--double-prompt") o.doubleprompt = true;
        else if (a == "--old-firmware") o.oldfirmware = true;
        else if (a == "--infinity") o.infinities.push_back(std::atol(value().c_str()));
        else if (a == "--plus-infinity") o.plusinfinities.push_back(std::atol(value().c_str()));
        else if (a == "--zero") o.zeros.push_back(std::atol(value().c_str()));
        else if (a == "--no-prompt") o.prompt = false;
        else if (a == "--unit") o.unit = value() == "dBuV" ? std::string("dB\x1dV") : argv[i];
        else if (a == "--calc") o.calc = value() == "AVER4" ? std::string(" AVER4") : argv[i];
        else if (a == "--busy-on") o.busyon = value();
        else if (a == "--busy") o.busy = std::atof(value().c_str());
        else if (a == "--split") o.split = std::atol(value().c_str());
        else if (a == "--turned-after") o.turnedafter = std::atol(value().c_str());
        else if (a == "--turned-before") o.turnedbefore = std::atol(value().c_str());
        else if (a == "--link") o.link = value();
        else if (a == "--record") o.record = value();
        else if (a == "--sent") o.sent = value();
        else if (a == "--no-echo") o.echo = false;
        else if (a == "--silent") o.silent = true;
        else if (a == "--extra-lines") o.extralines = std::atoi(value().c_str());
        else if (a == "--junk") o.junk = true;
        else if (a == "--bad-utf8") o.badutf8 = true;
        else if (a == "--levels") o.levels = std::atol(value().c_str());
        else if (a == "--disconnect-after") o.disconnectafter = std::atol(value().c_str());
        else if (a == "--disconnect-on") o.disconnecton = value();
        else if (a == "--disconnect-delay") o.disconnectdelay = std::atof(value().c_str());
        else if (a == "--disconnect-skip") o.disconnectskip = std::atol(value().c_str());
        else if (a == "--random-bytes") o.randombytes = std::atol(value().c_str());
        else if (a == "--flood") o.flood = std::atof(value().c_str());
        else if (a == "--data-delay") o.datadelay = std::atof(value().c_str());
        else if (a == "--seed") o.seed = static_cast<unsigned>(std::atol(value().c_str()));
        else if (a == "--noise") o.noise = std::atof(value().c_str());
        else if (a == "--antenna") {
            const std::string kind = value();
            if (kind != "dipole" && kind != "array") usage();
            o.dipole = kind == "dipole";
        }
        else if (a == "--gain") o.gain = std::atof(value().c_str());
        else if (a == "--floor") o.floor = std::atof(value().c_str());
        else if (a == "--source-off") o.sourceoff = value();
        else if (a == "--rotator") o.rotatorport = std::atoi(value().c_str());
        else if (a == "--rotator-start") o.rotatorstart = std::atof(value().c_str());
        else usage();
    }
    const bool real = o.model != Model::plain;
    displayunit = o.unit;
    calcmode = o.calc;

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
    if (!o.sent.empty()) {
        sentfile = std::fopen(o.sent.c_str(), "w");
        if (!sentfile) {
            std::perror(("tsasim: " + o.sent).c_str());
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
    // The greeting waits in the line for the first program that opens the port.
    if (real && o.greeting && !o.silent) send("\r\ntinySA Shell\r\nch> ");
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    std::mt19937 rng(o.seed);
    Console con;
    con.points = o.points >= 0 ? o.points : defaultpoints(o);
    long plainpoints = 450;
    const std::string prompt = o.doubleprompt ? "ch> ch> " : "ch> ";
    std::string line;     // the bytes of the line being received, for the record
    std::string command;  // the plain console's command being typed
    double hangupat = -1;
    double sweeptime = 0.5;
    bool sweeping = false;  // between "resume" and "pause", with a rotator to sample
    double sweepstart = 0;
    long sweeppoints = 0;
    // A command that starts, stops or times the sweep; the rotator's azimuth is sampled at each
    // reading's moment in between.
    auto sweepcommand = [&](const std::string& cmd, long points) {
        if (cmd.rfind("sweeptime ", 0) == 0) sweeptime = std::atof(cmd.c_str() + 10);
        if (o.rotatorport < 0) return;
        if (cmd == "resume") {
            sweeping = true;
            sweepstart = elapsed();
            sweeppoints = points;
            sweepangles.clear();
            sweepelevations.clear();
            ++sweepsdone;
        }
        if (cmd == "pause") sweeping = false;
    };
    auto nextsample = [&] {
        const long i = static_cast<long>(sweepangles.size());
        return sweepstart + (sweeppoints > 1 ? sweeptime * static_cast<double>(i) / static_cast<double>(sweeppoints - 1) : 0);
    };
    char buf[4096];
    while (!stopping) {
        while (sweeping && static_cast<long>(sweepangles.size()) < sweeppoints && elapsed() >= nextsample()) {
            const Pointing p = rotatorposition(o);
            sweepangles.push_back(p.azimuth - o.rotatorstart);
            sweepelevations.push_back(p.elevation);
        }
        int timeout = -1;
        if (hangupat >= 0) {
            const double left = hangupat - elapsed();
            if (left <= 0) disconnect();
            timeout = static_cast<int>(left * 1000) + 1;
        }
        if (sweeping && static_cast<long>(sweepangles.size()) < sweeppoints) {
            const int sample = std::max(0, static_cast<int>((nextsample() - elapsed()) * 1000));
            timeout = timeout < 0 ? sample : std::min(timeout, sample);
        }
        pollfd p{master, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout);
        if (ready <= 0) continue;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) continue;
        // Record the whole chunk first, so that a command that makes us hang up is on record.
        std::vector<std::string> commands;
        std::string echo;  // the real console's echo of this chunk, up to each line's run
        for (ssize_t k = 0; k < n; ++k) {
            const char c = buf[k];
            line += c;
            if (c == '\n') {
                record(line);
                line.clear();
            }
            if (!real) {
                if (c != '\r' && c != '\n') {
                    command += c;
                } else if (!command.empty()) {
                    commands.push_back(command);
                    command.clear();
                }
            }
        }
        if (!real) {
            for (const std::string& cmd : commands) {
                if (!o.disconnecton.empty() && cmd == o.disconnecton && o.disconnectskip-- <= 0) {
                    if (o.disconnectdelay <= 0) disconnect();
                    hangupat = elapsed() + o.disconnectdelay;
                }
                if (o.silent) continue;
                if (o.echo) send(cmd + "\r\n");
                for (int x = 0; x < o.extralines; ++x) send("extra reply line " + std::to_string(x + 1) + "\r\n");
                // "sweep cw <frequency>M <points>": the point count is the last word.
                if (cmd.rfind("sweep cw ", 0) == 0) plainpoints = std::atol(cmd.c_str() + cmd.find_last_of(' ') + 1);
                sweepcommand(cmd, plainpoints);
                if (cmd == "data 2") sendlevels(o, plainpoints, rng);
                if (o.prompt) send("ch> ");
            }
            continue;
        }
        // The real console, byte by byte.
        for (ssize_t k = 0; k < n; ++k) {
            const auto c = static_cast<unsigned char>(buf[k]);
            if (c == '\r') {
                const std::string cmd = con.line;
                con.line.clear();
                if (!o.disconnecton.empty() && cmd == o.disconnecton && o.disconnectskip-- <= 0) {
                    if (o.disconnectdelay <= 0) disconnect();
                    hangupat = elapsed() + o.disconnectdelay;
                }
                if (o.silent) continue;
                echo += "\r\n";
                send(echo);
                echo.clear();
                // Between two sweep steps: the command, and the echo of whatever arrives
                // meanwhile, wait.
                if (!o.busyon.empty() && cmd == o.busyon) ::usleep(static_cast<useconds_t>(o.busy * 1e6));
                bool senddata = false;
                std::string out = runline(o, con, cmd, senddata);
                sweepcommand(cmd, con.points);
                for (int x = 0; x < o.extralines; ++x) out += "extra reply line " + std::to_string(x + 1) + "\r\n";
                send(out);
                if (senddata) sendlevels(o, con.points, rng);
                send(prompt);
            } else if (c == 0x08 || c == 0x7f) {
                if (!con.line.empty()) {
                    con.line.pop_back();
                    echo += "\b \b";
                }
            } else if (c >= 0x20) {
                if (con.line.size() < 47) {
                    con.line += static_cast<char>(c);
                    echo += static_cast<char>(c);
                }
            }
        }
        if (!echo.empty() && !o.silent) send(echo);
    }
    finish(0);
}
