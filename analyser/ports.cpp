#include "analyser/ports.h"

namespace antscan {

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
