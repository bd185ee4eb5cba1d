/*
 * Turns the text of the settings file into ScanSettings. parse first splits the text into named
 * sections of key/value maps, refusing malformed lines and duplicates with the file name and line
 * number. parsesettings then looks up the fixed keys in order and converts the whole numbers and
 * True/False flags. When a [ROTATOR] section is present, rotatorsettings checks the rotator's
 * address, start azimuth, plan of cuts and sweep times, reading ANGLES and TROT from the settings
 * already filled in. readsettings reads the file's bytes, passes them through fromsystemtext and
 * on to parsesettings; every fault is thrown as std::runtime_error through fail.
 */
#include "run/settings.h"

#include "numbers/readreal.h"
#include "text/systemtext.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace antscan {
namespace {

// Only space and tab count as blanks. CR and LF are split off by parse before trimming, so any
// other control character stays part of a key or value.
bool isblank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same storage, so the result lives only as long as the text it came from;
// parse and splitlist copy it into a std::string before that text goes away.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isblank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isblank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII-only upper casing that does not depend on the C locale; bytes outside a to z pass through
// unchanged. Keys are stored this way so that mycall, MyCall and MYCALL all find the entry MYCALL.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

struct Section {
    std::map<std::string, std::string> values;  // key in upper case
};

struct Parsed {
    // Names are compared exactly, so [tsa] is a different section from [TSA], and a lookup of TSA
    // then fails as missing.
    std::map<std::string, Section> sections;  // section name exactly as written
};

// Every fault in this file ends here, so callers of parsesettings and readsettings see only
// std::runtime_error.
[[noreturn]] void fail(const std::string& msg) { throw std::runtime_error(msg); }

// Reads line by line, taking LF, CR LF or a lone CR as a line end, and a last line without one, so
// line numbers in messages are the same for any of these. A line is a comment only when # or ; is
// its first non-blank character; a ; after a value stays in the value. Each key goes into the
// section opened most recently.
Parsed parse(std::string_view text, const std::string& filename) {
    Parsed parsed;
    Section* current = nullptr;
    std::map<std::string, int> keylines;  // "SECTION\nKEY" -> first line, for duplicate messages
    std::map<std::string, int> sectionlines;
    int lineno = 0;
    std::string currentname;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        std::size_t next;
        if (end == std::string_view::npos) {
            end = text.size();
            next = end;
        } else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
            next = end + 2;
        } else {
            next = end + 1;
        }
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = next;
        ++lineno;
        const std::string where = filename + ", line " + std::to_string(lineno) + ": ";
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // At least one character must stand between the brackets, so "[]" (size 2) is refused.
            // The name is not trimmed inside the brackets: "[ TSA ]" names " TSA ".
            if (line.back() != ']' || line.size() < 3) {
                fail(where + "malformed section header \"" + std::string(line) + "\"");
            }
            currentname = std::string(line.substr(1, line.size() - 2));
            auto [it, fresh] = parsed.sections.try_emplace(currentname);
            if (!fresh) {
                fail(where + "section [" + currentname + "] appears a second time (first on line " +
                     std::to_string(sectionlines[currentname]) + ")");
            }
            // Recorded only after the duplicate check, so the map keeps the line of the first
            // header for the message.
            sectionlines[currentname] = lineno;
            current = &it->second;
            continue;
        }
        const std::size_t sep = line.find_first_of("=:");
        if (sep == std::string_view::npos) {
            fail(where + "malformed line \"" + std::string(line) + "\" (expected key = value)");
        }
        const std::string_view key = trim(line.substr(0, sep));
        if (key.empty()) fail(where + "malformed line \"" + std::string(line) + "\" (no key before the separator)");
        if (current == nullptr) {
            fail(where + "setting \"" + std::string(key) + "\" stands before any [section] header");
        }
        const std::string ukey = upper(key);
        // try_emplace leaves an existing value untouched. When the upper-cased key is already
        // present, fresh is false and the fault quotes the key as written on the second line.
        auto [it, fresh] = current->values.try_emplace(ukey, std::string(trim(line.substr(sep + 1))));
        // The newline cannot occur in a section name or a key, because lines are split at line
        // ends, so different section/key pairs never give the same id.
        const std::string id = currentname + "\n" + ukey;
        if (!fresh) {
            fail(where + "key " + std::string(key) + " appears a second time in section [" + currentname +
                 "] (first on line " + std::to_string(keylines[id]) + ")");
        }
        keylines[id] = lineno;
    }
    return parsed;
}

// "host:port", "[v6 address]:port".
bool splitaddress(std::string_view text, std::string& host, std::string& port) {
    std::size_t colon;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        // "[]:1" gives an empty host here, which is refused below.
        host = std::string(text.substr(1, close - 1));
        colon = close + 1;
    } else {
        colon = text.rfind(':');
        if (colon == std::string_view::npos) return false;
        host = std::string(text.substr(0, colon));
        if (host.find(':') != std::string::npos) return false;
    }
    port = std::string(text.substr(colon + 1));
    if (host.empty() || host.find_first_of(" \t") != std::string::npos || port.empty() || port.size() > 5) return false;
    for (const char c : port) {
        if (c < '0' || c > '9') return false;
    }
    // The port is one to five decimal digits at this point, so stoi cannot overflow: 99999 reads
    // and is then refused as above 65535.
    const int number = std::stoi(port);
    return number >= 1 && number <= 65535;
}

// The items of a list such as "0, 30, 60", without their blanks; an empty item stays, to be refused.
std::vector<std::string> splitlist(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        // When no comma is left, npos as the length takes the rest of the text.
        items.emplace_back(trim(std::string_view(text).substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // An empty or all-blank text gives no items, not one empty item, so callers report an empty
    // list themselves; "0,,30" still keeps its empty middle item.
    if (items.size() == 1 && items.front().empty()) items.clear();
    return items;
}

// Only ROTCTLD is required in [ROTATOR]. ANGLES and TROT are taken from s, so this must run after
// parsesettings has filled s.Ang and s.Trot; the first bad value throws.
RotatorSettings rotatorsettings(const Parsed& parsed, const ScanSettings& s, const std::string& filename) {
    const Section& section = parsed.sections.at("ROTATOR");
    RotatorSettings r;
    const auto address = section.values.find("ROTCTLD");
    if (address == section.values.end()) fail(filename + ": key ROTCTLD is missing from section [ROTATOR]");
    if (!splitaddress(address->second, r.host, r.port)) {
        fail(filename + ": the value \"" + address->second +
             "\" of key ROTCTLD in section [ROTATOR] is not a host and port such as localhost:4533");
    }
    if (const auto start = section.values.find("START"); start != section.values.end()) {
        const std::optional<double> value = readreal(start->second);
        // The negated comparison also refuses NaN, for which <= is false. 720 passes and 720.5 is
        // refused.
        if (!value || !(std::abs(*value) <= 720)) {
            fail(filename + ": the value \"" + start->second +
                 "\" of key START in section [ROTATOR] is not an azimuth in degrees");
        }
        r.start = *value;
    }
    // The plot file marks a half circle only for the exact text "180"; anything else is a whole turn.
    if (s.Ang != "180" && s.Ang != "360") {
        fail(filename + ": the value \"" + s.Ang +
             "\" of key ANGLES in section [TSA] must be 180 or 360 when the rotator is under control ([ROTATOR])");
    }
    r.angle = s.Ang == "180" ? 180 : 360;
    auto key = [&](const char* name) -> const std::string* {
        const auto it = section.values.find(name);
        return it == section.values.end() ? nullptr : &it->second;
    };
    auto wrong = [&](const char* name, const std::string& value, const std::string& what) {
        fail(filename + ": the value \"" + value + "\" of key " + name + " in section [ROTATOR] " + what);
    };
    if (const std::string* text = key("POLARISATIONS")) {
        for (const std::string& item : splitlist(*text)) {
            // Each item must be H or V and not yet collected: "H, V" gives "HV", "V, H" gives
            // "VH", and "V, V" fails at the second V.
            if ((item != "H" && item != "V") || r.polarisations.find(item) != std::string::npos) {
                wrong("POLARISATIONS", *text, "must be H, V or H, V");
            }
            r.polarisations += item;
        }
        if (r.polarisations.empty()) wrong("POLARISATIONS", *text, "must be H, V or H, V");
    }
    if (const std::string* text = key("ELEVATIONS")) {
        for (const std::string& item : splitlist(*text)) {
            const std::optional<double> e = readreal(item);
            if (!e || !(std::abs(*e) <= 180)) wrong("ELEVATIONS", *text, "is not a list of elevations in degrees");
            for (const double earlier : r.elevations) {
                // Elevations are compared as numbers, so 30 and 30.0 are the same elevation; the
                // message quotes the later text.
                if (earlier == *e) wrong("ELEVATIONS", *text, "names the elevation " + item + " twice");
            }
            r.elevations.push_back(*e);
        }
        if (r.elevations.empty()) wrong("ELEVATIONS", *text, "is not a list of elevations in degrees");
    }
    if (const std::string* text = key("VERTICAL")) {
        // Case matters: only True and False are accepted.
        if (*text != "True" && *text != "False") wrong("VERTICAL", *text, "must be True or False");
        r.vertical = *text == "True";
    }
    // With a rotator, TROT must be whole seconds from 1 to 86400; without one, parsesettings only
    // checks that it is a whole number.
    if (!readwhole(s.Trot, r.seconds) || r.seconds < 1 || r.seconds > 86400) {
        fail(filename + ": the value \"" + s.Trot +
             "\" of key TROT in section [TSA] must be a whole number of seconds from 1 to 86400 when the rotator "
             "is under control ([ROTATOR])");
    }
    // Without TROT_VERTICAL, the vertical sweeps use TROT's seconds and text, so both vertical
    // fields are set whenever a rotator is configured.
    r.verticalseconds = r.seconds;
    r.verticaltrot = s.Trot;
    if (const std::string* text = key("TROT_VERTICAL")) {
        if (!readwhole(*text, r.verticalseconds) || r.verticalseconds < 1 || r.verticalseconds > 86400) {
            wrong("TROT_VERTICAL", *text, "must be a whole number of seconds from 1 to 86400");
        }
        r.verticaltrot = *text;
    }
    return r;
}

}  // namespace

// Looks up the keys in a fixed order, so when several are missing the message names the first in
// that order (ULTRA before MYCALL). NOISEFLOOR is optional but must be exactly True or False when
// given; the [ROTATOR] checks run last.
ScanSettings parsesettings(std::string_view text, const std::string& filename) {
    const Parsed parsed = parse(text, filename);
    // Returns a reference into parsed, which stays valid for the whole function.
    auto lookup = [&](const std::string& section, const std::string& key) -> const std::string& {
        auto s = parsed.sections.find(section);
        if (s == parsed.sections.end()) fail(filename + ": section [" + section + "] is missing");
        auto k = s->second.values.find(key);
        if (k == s->second.values.end()) fail(filename + ": key " + key + " is missing from section [" + section + "]");
        return k->second;
    };
    auto whole = [&](const std::string& section, const std::string& key) {
        const std::string& raw = lookup(section, key);
        std::int64_t value = 0;
        if (!readwhole(raw, value)) {
            fail(filename + ": the value \"" + raw + "\" of key " + key + " in section [" + section +
                 "] is not a valid whole number");
        }
        return value;
    };
    ScanSettings s;
    s.TSAPORT = lookup("PORTS", "TSAPORT");
    // Only the exact text True marks the Ultra; true, TRUE, yes or an empty value read as false.
    s.ultra = lookup("TSA", "ULTRA") == "True";
    s.Npoints = whole("TSA", "POINTS");
    s.Nlevel = whole("TSA", "NORM");
    s.Ang = lookup("TSA", "ANGLES");
    s.Trot = lookup("TSA", "TROT");
    s.Mycall = lookup("POLPLT", "MYCALL");
    s.Path = lookup("POLPLT", "PATH");
    // at cannot throw here: looking up the TSA keys above has already failed if the section were
    // missing.
    if (const auto& tsa = parsed.sections.at("TSA").values; tsa.count("NOISEFLOOR")) {
        const std::string& value = tsa.at("NOISEFLOOR");
        if (value != "True" && value != "False") {
            fail(filename + ": the value \"" + value + "\" of key NOISEFLOOR in section [TSA] must be True or False");
        }
        s.noisefloor = value == "True";
    }
    if (parsed.sections.count("ROTATOR")) {
        s.rotator = rotatorsettings(parsed, s, filename);
        s.trotseconds = s.rotator->seconds;
    } else if (!readwhole(s.Trot, s.trotseconds)) {
        // The operator's own timing needs whole seconds too: refused now, before the first question.
        fail(filename + ": the scan time TROT \"" + s.Trot + "\" in section [TSA] is not a whole number of seconds");
    }
    return s;
}

// Opens in binary mode so that line ends reach parse unchanged. When opening fails, it tells a
// missing file (naming the current folder) apart from one that exists but cannot be read. The
// error_code overloads keep a filesystem failure from throwing in place of these messages.
ScanSettings readsettings(const std::string& filename) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // The char8_t string is copied byte by byte into the messages, because it does not convert
        // to std::string directly.
        const std::u8string here = std::filesystem::current_path(ec).u8string();
        if (!std::filesystem::exists(filename, ec)) {
            fail(filename + " is not in this folder (" + std::string(here.begin(), here.end()) +
                 "): antscan reads its settings from the folder it is started in; a commented sample is " +
                 ANTSCAN_SAMPLE_SETTINGS);
        }
        fail("cannot read " + filename + " in " + std::string(here.begin(), here.end()));
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    return parsesettings(fromsystemtext(buf.str()), filename);
}

}  // namespace antscan
