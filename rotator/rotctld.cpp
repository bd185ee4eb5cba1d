#include "rotator/rotctld.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace antscan {
namespace {

[[noreturn]] void lost(const Rotator& rot, const std::string& why) {
    throw NetError("lost the connection to rotctld at " + rot.address + " (" + why + ")");
}

// One reply line, without its line end.
std::string replyline(Rotator& rot, const std::string& command) {
    for (;;) {
        const std::size_t lf = rot.rx.find('\n');
        if (lf != std::string::npos) {
            std::string line = rot.rx.substr(0, lf);
            rot.rx.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (rot.rx.size() > 65536) lost(rot, "an endless reply to \"" + command + "\"");
        char chunk[4096];
        std::size_t n = 0;
        try {
            n = netrecv(rot.sock, chunk, sizeof chunk, rotatoranswerms);
        } catch (const NetError& e) {
            lost(rot, e.what());
        }
        if (n == 0) {
            throw std::runtime_error("rotctld at " + rot.address + " did not answer \"" + command + "\" within " +
                                     std::to_string(rotatoranswerms / 1000) + " s");
        }
        rot.rx.append(chunk, n);
    }
}

void send(Rotator& rot, const std::string& command) {
    try {
        netsend(rot.sock, command + "\n");
    } catch (const NetError& e) {
        lost(rot, e.what());
    }
}

// A reply of the form "RPRT n": nothing when n is 0, else an error saying what it means.
void checkrprt(Rotator& rot, const std::string& command, const std::string& line) {
    int code = 0;
    if (line.rfind("RPRT ", 0) != 0 ||
        std::from_chars(line.data() + 5, line.data() + line.size(), code).ec != std::errc()) {
        throw std::runtime_error("rotctld at " + rot.address + " answered \"" + command + "\" with \"" + line +
                                 "\", which is not a report");
    }
    if (code != 0) {
        throw std::runtime_error("rotctld at " + rot.address + " refused \"" + command + "\": " + hamliberror(-code) +
                                 " (RPRT " + std::to_string(code) + ")");
    }
}

std::string degrees(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

}  // namespace

Rotator rotatorconnect(const std::string& host, const std::string& port) {
    Rotator rot;
    rot.address = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
    try {
        rot.sock = netconnect(host, port, rotatoranswerms);
    } catch (const NetError& e) {
        throw std::runtime_error("cannot reach rotctld at " + rot.address + ": " + e.what() +
                                 "; start it with \"rotctld -m <model> -r <port>\" or check ROTCTLD in [ROTATOR]");
    }
    return rot;
}

std::string rotatorinfo(Rotator& rot) {
    send(rot, "_");
    const std::string line = replyline(rot, "_");
    if (line.rfind("RPRT ", 0) == 0) checkrprt(rot, "_", line);
    return line;
}

double rotatorazimuth(Rotator& rot) {
    rotatoraskazimuth(rot);
    return rotatorreadazimuth(rot);
}

void rotatoraskazimuth(Rotator& rot) { send(rot, "p"); }

double rotatorreadazimuth(Rotator& rot) {
    const std::string az = replyline(rot, "p");
    if (az.rfind("RPRT ", 0) == 0) checkrprt(rot, "p", az);
    replyline(rot, "p");  // the elevation
    double value = 0;
    const auto [ptr, ec] = std::from_chars(az.data(), az.data() + az.size(), value);
    if (ec != std::errc() || ptr != az.data() + az.size() || !std::isfinite(value)) {
        throw std::runtime_error("rotctld at " + rot.address + " reported the azimuth \"" + az + "\", which is not a number");
    }
    return value;
}

void rotatorset(Rotator& rot, double azimuth) {
    const std::string command = "P " + degrees(azimuth) + " 0";
    send(rot, command);
    checkrprt(rot, command, replyline(rot, command));
}

void rotatorstop(Rotator& rot) {
    send(rot, "S");
    checkrprt(rot, "S", replyline(rot, "S"));
}

void rotatorclose(Rotator& rot) { netclose(rot.sock); }

std::string hamliberror(int code) {
    static const char* const meanings[] = {
        "no error",
        "invalid parameter",
        "invalid configuration",
        "memory shortage",
        "function not implemented",
        "communication timed out",
        "input/output error",
        "internal Hamlib error",
        "protocol error",
        "command rejected by the rotator",
        "command performed, but arguments truncated",
        "function not available",
        "VFO not targetable",
        "error talking on the bus",
        "collision on the bus",
        "NULL handle or invalid pointer",
        "invalid VFO",
        "argument out of domain of function",
    };
    if (code >= 0 && code < static_cast<int>(sizeof meanings / sizeof meanings[0])) return meanings[code];
    return "unknown error " + std::to_string(code);
}

}  // namespace antscan
