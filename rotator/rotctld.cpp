/*
 * Talks to Hamlib's rotctld over its line-based text protocol: send writes each command as one
 * line, and replyline reads the answer back one line at a time, keeping any bytes past the first
 * line end in rot.rx for the next call. checkrprt turns replies of the form "RPRT n" into errors,
 * using hamliberror for the meaning. A position comes back as two lines, azimuth then elevation,
 * and the azimuth is followed across reads through rot.azimuth and rot.seen. Every reply is taken
 * in turn from the shared rx buffer, so an asked position has to be read before any other
 * command's reply.
 */
#include "rotator/rotctld.h"

#include "rotator/azimuth.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace antscan {
namespace {

// Every socket failure goes through here, so the message names rotctld's address; it throws
// NetError, while a refused or garbled answer throws plain std::runtime_error.
[[noreturn]] void lost(const Rotator& rot, const std::string& why) {
    throw NetError("lost the connection to rotctld at " + rot.address + " (" + why + ")");
}

// One reply line, without its line end.
std::string replyline(Rotator& rot, const std::string& command) {
    for (;;) {
        // A whole line already buffered is returned before more is read, so several lines that
        // arrive in one receive (the two of "p", the many of "\dump_state") are handed out one per
        // call.
        const std::size_t lf = rot.rx.find('\n');
        if (lf != std::string::npos) {
            std::string line = rot.rx.substr(0, lf);
            rot.rx.erase(0, lf + 1);
            // A CR LF line end loses both characters; an empty line comes back empty.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        // Each pass adds at most 4096 bytes, so once more than 65536 bytes have come with no line
        // end, the reply is taken as endless.
        if (rot.rx.size() > 65536) lost(rot, "an endless reply to \"" + command + "\"");
        char chunk[4096];
        std::size_t n = 0;
        try {
            n = netrecv(rot.sock, chunk, sizeof chunk, rotatoranswerms);
        } catch (const NetError& e) {
            lost(rot, e.what());
        }
        // netrecv returns 0 only when the wait ran out, because a closed peer throws; this is
        // therefore a plain error, and the 5000 ms shows as "5 s".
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
    // The prefix is checked with rfind at 0, and from_chars reads a signed int after it: "RPRT -1"
    // gives code -1, and hamliberror(1) reports it as "invalid parameter".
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

// Two decimals: 123.456 is sent as "123.46".
std::string degrees(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

}  // namespace

Rotator rotatorconnect(const std::string& host, const std::string& port) {
    Rotator rot;
    // An IPv6 literal contains colons, so it is bracketed: host "::1" and port "4533" give
    // "[::1]:4533".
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
    // "_" normally answers with the identity line itself; only a line starting "RPRT " is treated
    // as a report, and that throws unless the code is 0.
    if (line.rfind("RPRT ", 0) == 0) checkrprt(rot, "_", line);
    return line;
}

RotatorRange parserange(const std::vector<std::string>& lines) {
    RotatorRange range;
    bool hasmin = false, hasmax = false, hasel = false;
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string text = line.substr(eq + 1);
        if (key == "rot_type") {
            range.azonly = text == "Az";
            continue;
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A value counts only when it parses in full and is finite: "max_az=360deg" sets nothing.
        if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) continue;
        if (key == "min_az") range.minaz = value, hasmin = true;
        if (key == "max_az") range.maxaz = value, hasmax = true;
        if (key == "min_el") range.minel = value, hasel = true;
        if (key == "max_el") range.maxel = value;
    }
    // Both azimuth bounds are needed, with min below max; otherwise they fall back to infinite
    // limits (min_az=180, max_az=-180 is unknown), while any elevation bounds read are kept.
    range.known = hasmin && hasmax && range.minaz < range.maxaz;
    if (!range.known) {
        range.minaz = RotatorRange{}.minaz;
        range.maxaz = RotatorRange{}.maxaz;
    }
    // An azimuth-only rotator that gave no min_el has both elevation bounds set to 0.
    if (range.azonly && !hasel) range.minel = range.maxel = 0;
    return range;
}

RotatorRange rotatorrange(Rotator& rot) {
    const std::string command = "\\dump_state";
    send(rot, command);
    std::vector<std::string> lines;
    for (;;) {
        std::string line = replyline(rot, command);
        if (line == "done") break;
        // A rotctld without the command refuses it: nothing is known of the range then.
        if (line.rfind("RPRT ", 0) == 0) return {};
        // Caps the reply at about a thousand lines, as replyline caps a single line.
        if (lines.size() > 1000) lost(rot, "an endless reply to \"" + command + "\"");
        lines.push_back(std::move(line));
    }
    return parserange(lines);
}

Position rotatorposition(Rotator& rot) {
    rotatoraskposition(rot);
    return rotatorreadposition(rot);
}

void rotatoraskposition(Rotator& rot) { send(rot, "p"); }

namespace {

double angleof(Rotator& rot, const std::string& what, const std::string& text) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
        throw std::runtime_error("rotctld at " + rot.address + " reported the " + what + " \"" + text +
                                 "\", which is not a number");
    }
    return value;
}

}  // namespace

Position rotatorreadposition(Rotator& rot) {
    const std::string az = replyline(rot, "p");
    if (az.rfind("RPRT ", 0) == 0) checkrprt(rot, "p", az);
    const std::string el = replyline(rot, "p");
    const double reported = angleof(rot, "azimuth", az);
    // The first azimuth is taken as reported, and each later one is passed through followazimuth
    // with the previous one; the elevation is used as reported.
    rot.azimuth = rot.seen ? followazimuth(reported, rot.azimuth) : reported;
    rot.seen = true;
    return {rot.azimuth, angleof(rot, "elevation", el)};
}

// Each turn shifts the followed azimuth by 360: turns -1 moves 370 to 10.
void rotatorrebase(Rotator& rot, double turns) { rot.azimuth += 360 * turns; }

void rotatorset(Rotator& rot, double azimuth, double elevation) {
    const std::string command = "P " + degrees(azimuth) + " " + degrees(elevation);
    send(rot, command);
    // "P" answers with a single report line, which throws unless it is RPRT 0.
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
    // Indexed by the positive code, so callers pass -n for "RPRT n"; anything outside the table
    // gives "unknown error n".
    if (code >= 0 && code < static_cast<int>(sizeof meanings / sizeof meanings[0])) return meanings[code];
    return "unknown error " + std::to_string(code);
}

}  // namespace antscan
