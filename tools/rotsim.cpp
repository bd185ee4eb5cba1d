// rotsim: a scripted stand-in for Hamlib's rotctld, for tests of the program's rotator control.
//
// It listens on 127.0.0.1 (the port given, or one the system picks), prints the port, and answers
// the commands of rotctld's protocol the way rotctld does: "p" (azimuth and elevation on two
// lines), "P az el" (RPRT -1 outside the range), "M direction speed" and "S" (each "RPRT 0"), "_"
// (the rotator's name), "\dump_state" (the range, key=value lines up to "done") and "q" (closes
// the connection). The antenna turns towards its target at --speed degrees per second, in azimuth
// and elevation, or at --el-speed in elevation (a Yaesu G-5500 turns 6 deg/s in azimuth and about
// 2.5 in elevation). Options script what a test needs, and what real controllers do: a range (--min,
// --max, --min-el, --max-el, --az-only), a start-up delay (--delay), an uneven speed (--uneven), an
// acknowledgement of "P" only after the controller's own exchange (--ack-delay), whole-degree
// reports (--whole), stopping short of the target in azimuth (--short) or in elevation
// (--el-short), hunting about it at rest (--hunt), an azimuth reported modulo 360 (--wrap: the
// rotor turns in its own continuous frame, and "P" takes targets in that frame, but "p" reports
// -0.35 as 359.65 and 360 as 0.00), a dropped connection (--drop-after) or a refused command
// (--refuse); --record logs every command received with its time.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int port = 0;
    double speed = 6;          // degrees per second
    double elspeed = -1;       // in elevation; --speed when not given
    double azimuth = 0;        // where the antenna points at the start
    double elevation = 0;
    double minaz = -180, maxaz = 450;
    double minel = 0, maxel = 90;
    bool azonly = false;       // an azimuth rotator: elevation 0 only
    double ackdelay = 0;       // seconds before "P" is acknowledged (the antenna starts at once)
    bool whole = false;        // reports whole degrees
    double shortby = 0;        // stops this many degrees short of each target in azimuth ...
    double elshortby = 0;      // ... and in elevation
    bool wrap = false;         // reports the azimuth modulo 360, in [0, 360)
    double hunt = 0;           // at rest, reports swing this far either side of where it stands
    double delay = 0;          // seconds after each "P" before the antenna starts to move
    bool uneven = false;       // the speed swings between 40% and 160% of --speed
    int dropafter = -1;        // close every connection on the N-th "P" command ...
    double dropdelay = 0;      // ... this many seconds after it
    std::string refuse;        // commands starting with this letter ...
    int refusecode = -9;       // ... are answered "RPRT <code>"
    std::string record;
};

volatile std::sig_atomic_t stopping = 0;
extern "C" void onstop(int) { stopping = 1; }

const auto started = Clock::now();
double now() { return std::chrono::duration<double>(Clock::now() - started).count(); }
double monotonic() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

struct Rotor {
    double az = 0, target = 0;
    double el = 0, eltarget = 0;
    long polls = 0;
    double movesfrom = 0;  // when motion may begin (after a start-up delay)
    double updated = 0;    // the time az was last brought up to date
};

// An axis turning at `speed` degrees per second, at time t.
double speedat(const Options& o, double speed, double t) {
    return o.uneven ? speed * (1.0 + 0.6 * std::sin(2 * 3.141592653589793 * t / 7.0)) : speed;
}

// Where the axis at `at` stops when sent to `target`: the target itself, or `shortby` before it.
double stopfor(double target, double at, double shortby) {
    if (shortby > 0 && std::abs(target - at) > shortby) return target > at ? target - shortby : target + shortby;
    return target;
}

void advance(const Options& o, Rotor& r, double t) {
    // Integrated in small steps, so that an uneven speed is followed closely.
    double from = std::max(r.updated, r.movesfrom);
    while (from < t && (r.az != r.target || r.el != r.eltarget)) {
        const double dt = std::min(0.005, t - from);
        const double step = speedat(o, o.speed, from) * dt;
        if (std::abs(r.target - r.az) <= step) {
            r.az = r.target;
        } else {
            r.az += r.target > r.az ? step : -step;
        }
        const double elstep = speedat(o, o.elspeed, from) * dt;
        if (std::abs(r.eltarget - r.el) <= elstep) {
            r.el = r.eltarget;
        } else {
            r.el += r.eltarget > r.el ? elstep : -elstep;
        }
        from += dt;
    }
    r.updated = t;
}

std::string twodecimals(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// An azimuth as a controller that wraps its report gives it: in [0, 360) as printed.
double wrapped(double az) {
    double w = std::fmod(az, 360.0);
    if (w < 0) w += 360;
    if (w == 0 || twodecimals(w) == "360.00") w = 0;  // no "-0.00", no "360.00"
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rotsim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") o.port = std::atoi(value().c_str());
        else if (a == "--speed") o.speed = std::atof(value().c_str());
        else if (a == "--el-speed") o.elspeed = std::atof(value().c_str());
        else if (a == "--azimuth") o.azimuth = std::atof(value().c_str());
        else if (a == "--elevation") o.elevation = std::atof(value().c_str());
        else if (a == "--min") o.minaz = std::atof(value().c_str());
        else if (a == "--max") o.maxaz = std::atof(value().c_str());
        else if (a == "--min-el") o.minel = std::atof(value().c_str());
        else if (a == "--max-el") o.maxel = std::atof(value().c_str());
        else if (a == "--az-only") o.azonly = true;
        else if (a == "--ack-delay") o.ackdelay = std::atof(value().c_str());
        else if (a == "--whole") o.whole = true;
        else if (a == "--short") o.shortby = std::atof(value().c_str());
        else if (a == "--el-short") o.elshortby = std::atof(value().c_str());
        else if (a == "--wrap") o.wrap = true;
        else if (a == "--hunt") o.hunt = std::atof(value().c_str());
        else if (a == "--delay") o.delay = std::atof(value().c_str());
        else if (a == "--uneven") o.uneven = true;
        else if (a == "--drop-after") o.dropafter = std::atoi(value().c_str());
        else if (a == "--drop-delay") o.dropdelay = std::atof(value().c_str());
        else if (a == "--refuse") o.refuse = value();
        else if (a == "--refuse-code") o.refusecode = std::atoi(value().c_str());
        else if (a == "--record") o.record = value();
        else {
            std::fprintf(stderr,
                         "usage: rotsim [--port N] [--speed DEG_PER_S] [--el-speed DEG_PER_S] [--azimuth AZ]\n"
                         "              [--elevation EL] [--min AZ] [--max AZ] [--min-el EL] [--max-el EL] [--az-only]\n"
                         "              [--delay S] [--uneven] [--ack-delay S] [--whole] [--short DEG]\n"
                         "              [--el-short DEG] [--hunt DEG] [--wrap]\n"
                         "              [--drop-after N [--drop-delay S]]\n"
                         "              [--refuse LETTER [--refuse-code N]] [--record FILE]\n");
            return 2;
        }
    }
    if (o.elspeed < 0) o.elspeed = o.speed;
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa{};
    sa.sa_handler = onstop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(o.port));
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::perror("rotsim: cannot listen");
        return 1;
    }
    std::printf("%d\n", ntohs(addr.sin_port));
    std::fflush(stdout);
    FILE* record = o.record.empty() ? nullptr : std::fopen(o.record.c_str(), "w");

    if (o.azonly) o.minel = o.maxel = o.elevation = 0;
    Rotor rot;
    rot.az = rot.target = o.azimuth;
    rot.el = rot.eltarget = o.elevation;
    struct Client {
        int fd;
        std::string rx;
        std::vector<std::pair<double, std::string>> out;  // replies and when they are due, in order
    };
    std::vector<Client> clients;
    int sets = 0;
    double dropat = -1;
    // Once told to stop, one last look takes what the clients have already sent (a program's
    // parting stop command), so that it is on record.
    for (bool last = false; !last;) {
        last = stopping != 0;
        if (dropat >= 0 && now() >= dropat) {
            for (Client& c : clients) ::close(c.fd);
            clients.clear();
            ::close(listener);
            if (record) std::fclose(record);
            return 0;
        }
        double due = -1;  // the next reply held back
        for (Client& c : clients) {
            while (!c.out.empty() && c.out.front().first <= now()) {
                const std::string& reply = c.out.front().second;
                if (::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) {
                    ::close(c.fd);
                    c.fd = -1;
                    c.out.clear();
                    break;
                }
                c.out.erase(c.out.begin());
            }
            if (!c.out.empty() && (due < 0 || c.out.front().first < due)) due = c.out.front().first;
        }
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        int timeout = dropat >= 0 ? std::max(1, static_cast<int>((dropat - now()) * 1000)) : 500;
        if (due >= 0) timeout = std::min(timeout, std::max(1, static_cast<int>((due - now()) * 1000) + 1));
        if (last) timeout = 0;
        if (::poll(fds.data(), fds.size(), timeout) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd >= 0) clients.push_back({fd, {}, {}});
        }
        for (std::size_t k = 1; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Client& c = clients[k - 1];
            char buf[1024];
            const ssize_t n = ::read(c.fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(c.fd);
                c.fd = -1;
                continue;
            }
            c.rx.append(buf, static_cast<std::size_t>(n));
            for (std::size_t lf; (lf = c.rx.find('\n')) != std::string::npos;) {
                std::string line = c.rx.substr(0, lf);
                c.rx.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const double t = now();
                advance(o, rot, t);
                if (record) {
                    std::fprintf(record, "%.6f %s\n", monotonic(), line.c_str());
                    std::fflush(record);
                }
                std::string reply;
                double delay = 0;
                if (!o.refuse.empty() && line.rfind(o.refuse, 0) == 0) {
                    reply = "RPRT " + std::to_string(o.refusecode) + "\n";
                } else if (line == "p") {
                    double az = rot.az;
                    const bool resting = rot.az == rot.target;
                    if (resting && o.hunt > 0) az += ++rot.polls % 2 ? o.hunt : -o.hunt;
                    if (o.whole) az = std::round(az);
                    if (o.wrap) az = wrapped(az);
                    reply = twodecimals(az) + "\n" + twodecimals(o.whole ? std::round(rot.el) : rot.el) + "\n";
                } else if (line.rfind("P ", 0) == 0) {
                    char* end = nullptr;
                    const double az = std::strtod(line.c_str() + 2, &end);
                    const double el = std::strtod(end, nullptr);
                    if (az < o.minaz || az > o.maxaz || el < o.minel || el > o.maxel) {
                        reply = "RPRT -1\n";
                    } else {
                        // A rotator at rest takes --delay to start; one turning goes on.
                        if (rot.az == rot.target && rot.el == rot.eltarget) rot.movesfrom = t + o.delay;
                        rot.target = stopfor(az, rot.az, o.shortby);
                        rot.eltarget = stopfor(el, rot.el, o.elshortby);
                        reply = "RPRT 0\n";
                        delay = o.ackdelay;
                        if (++sets == o.dropafter) dropat = t + o.dropdelay;
                    }
                } else if (line.rfind("M ", 0) == 0) {
                    const int direction = std::atoi(line.c_str() + 2);
                    if (rot.az == rot.target) rot.movesfrom = t + o.delay;
                    rot.target = direction == 16 ? o.maxaz : o.minaz;
                    reply = "RPRT 0\n";
                } else if (line == "S") {
                    rot.target = rot.az;
                    rot.eltarget = rot.el;
                    reply = "RPRT 0\n";
                } else if (line == "_") {
                    reply = "Stand-in rotator\n";
                } else if (line == "\\dump_state") {
                    char text[512];
                    std::snprintf(text, sizeof text,
                                  "1\n1\nmin_az=%f\nmax_az=%f\nmin_el=%f\nmax_el=%f\nsouth_zero=0\nrot_type=%s\ndone\n",
                                  o.minaz, o.maxaz, o.minel, o.maxel, o.azonly ? "Az" : "AzEl");
                    reply = text;
                } else if (line == "q") {
                    ::close(c.fd);
                    c.fd = -1;
                    break;
                } else {
                    reply = "RPRT -4\n";
                }
                // Replies go in order: one held back holds back those after it.
                const double at = std::max(t + delay, c.out.empty() ? 0.0 : c.out.back().first);
                if (at <= t && c.out.empty()) {
                    if (::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) {
                        ::close(c.fd);
                        c.fd = -1;
                        break;
                    }
                } else {
                    c.out.emplace_back(at, reply);
                }
            }
        }
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    }
    if (record) std::fclose(record);
    return 0;
}
