#include "plotfile/sessionfile.h"

#include <charconv>
#include <cstdio>

#include "console/console.h"
#include "plotfile/plotfile.h"

namespace antscan {
namespace {

// A header value on one line: line ends inside it would start a line of their own.
std::string oneline(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

std::string fixed(double value, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string shortest(double value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::string sessiontext(const SessionHeader& h, const std::vector<SessionRow>& rows) {
    std::string text;
    auto line = [&](const std::string& s) {
        text += tosystemtext(s);
        text += "\r\n";
    };
    const std::pair<const char*, const std::string*> keys[] = {
        {"frequency", &h.frequency}, {"date", &h.date},   {"mycall", &h.mycall}, {"antenna", &h.antenna},
        {"elements", &h.elements},   {"angles", &h.angles}, {"trot", &h.trot},   {"norm", &h.norm},
        {"analyser", &h.analyser},   {"rotator", &h.rotator},   {"start", &h.start}};
    for (const auto& [key, value] : keys) line(std::string("# ") + key + ": " + oneline(*value));
    line(sessioncolumns);
    for (const SessionRow& r : rows) {
        line(std::to_string(r.cut) + "," + r.kind + "," + (r.polarisation ? std::string(1, r.polarisation) : "") + "," +
             fixed(r.azimuth, "%.2f") + "," + fixed(r.elevation, "%.2f") + "," + shortest(r.angle) + "," +
             (r.dbm ? fixed(*r.dbm, "%.7g") : "") + "," + formatreal(r.value));
    }
    return text;
}

std::string sessionfilename(const std::string& path, const std::string& testname) {
    return path + testname + "-session.csv";
}

}  // namespace antscan
