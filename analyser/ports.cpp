/*
 * Orders, deduplicates and words the port list for the open-failure message: printer ports are
 * dropped, names are sorted with their trailing digits compared as numbers, and each port is
 * written with its product and USB identity when known.
 */
#include "analyser/ports.h"

#include <algorithm>
#include <utility>

namespace antscan {

namespace {

// COM3 before COM10: the trailing number compares as a number.
bool byname(const PortInfo& a, const PortInfo& b) {
    // Splits a name into the text before its trailing digits and those digits without leading
    // zeros: COM010 gives ("COM", "10").
    auto split = [](const std::string& n) {
        std::size_t d = n.size();
        while (d > 0 && n[d - 1] >= '0' && n[d - 1] <= '9') --d;
        std::size_t lead = d;
        while (lead < n.size() && n[lead] == '0') ++lead;
        return std::make_pair(n.substr(0, d), n.substr(lead));
    };
    const auto [pa, na] = split(a.name);
    const auto [pb, nb] = split(b.name);
    if (pa != pb) return pa < pb;
    // With equal text, fewer digits is the smaller number, so COM3 comes before COM10; the whole
    // name breaks ties such as COM3 and COM03.
    if (na.size() != nb.size()) return na.size() < nb.size();
    if (na != nb) return na < nb;
    return a.name < b.name;
}

bool isprinterport(const std::string& name) {
    return name.size() >= 3 && (name[0] == 'L' || name[0] == 'l') && (name[1] == 'P' || name[1] == 'p') &&
           (name[2] == 'T' || name[2] == 't');
}

}  // namespace

void tidyports(std::vector<PortInfo>& ports) {
    std::erase_if(ports, [](const PortInfo& p) { return isprinterport(p.name); });
    std::stable_sort(ports.begin(), ports.end(), byname);
    // unique removes only adjacent repeats, and the sort has already put equal names side by side.
    ports.erase(std::unique(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) { return a.name == b.name; }),
                ports.end());
}

std::string describeports(const std::vector<PortInfo>& ports) {
    if (ports.empty()) return "no serial ports were found";
    std::string text = "serial ports here: ";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const PortInfo& p = ports[i];
        if (i > 0) text += ", ";
        text += p.name;
        if (!p.usbid.empty()) {
            text += " (";
            if (!p.product.empty()) text += p.product + ", ";
            text += "USB " + p.usbid + ")";
        }
    }
    return text;
}

}  // namespace antscan
