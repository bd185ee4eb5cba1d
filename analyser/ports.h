// The serial ports present on this machine, for the message that says the analyser's port could
// not be opened. One implementation per platform: ports_posix.cpp and ports_win32.cpp.
#pragma once

#include <string>
#include <vector>

namespace antscan {

struct PortInfo {
    std::string name;     // as TSAPORT would name it: /dev/ttyACM0, COM3
    std::string product;  // the USB device's product name, when it is a USB device
    std::string usbid;    // its vendor and product numbers, "0483:5740"; empty when not USB
};

// The USB identity of the TinySA (basic model and Ultra alike).
inline constexpr const char* analyserusbid = "0483:5740";

// The ports present now, sorted by name. Never throws: a port that cannot be examined is left out.
std::vector<PortInfo> listserialports();

// The ports in the order a person counts them (COM3 before COM10, ttyACM2 before ttyACM10), each
// once; printer ports (LPT1), which share the Windows "Ports" class with the serial ones, left out.
void tidyports(std::vector<PortInfo>& ports);

// "serial ports here: COM3 (tinySA, USB 0483:5740), COM5", or "no serial ports were found".
std::string describeports(const std::vector<PortInfo>& ports);

}  // namespace antscan
