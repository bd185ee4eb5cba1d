// Serial ports on Linux (sysfs) and other POSIX systems (macOS: /dev/cu.*).
#include "analyser/ports_posix.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace antscan {
namespace {

namespace fs = std::filesystem;

// Reads a sysfs attribute's first line and trims trailing CR and spaces; a file that cannot be
// opened gives an empty string.
std::string firstline(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

// Takes each tty under the root's class/tty that has a device link, resolves that link, and climbs
// from the device toward the root until a directory holding idVendor and idProduct gives the USB
// identity. Errors skip an entry or end the listing instead of throwing.
std::vector<PortInfo> listsysfsports(const std::string& sysroot) {
    std::vector<PortInfo> ports;
    std::error_code ec;
    const fs::path classdir = fs::path(sysroot) / "class" / "tty";
    // An iteration error ends the loop and keeps the ports found so far.
    for (fs::directory_iterator it(classdir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path device = it->path() / "device";
        if (!fs::exists(device, ec)) continue;
        const fs::path real = fs::canonical(device, ec);
        if (ec) {
            ec.clear();
            continue;
        }
        // The legacy driver registers ports whether or not there is hardware behind them.
        if (real.filename() == "serial8250") continue;
        PortInfo port;
        port.name = "/dev/" + it->path().filename().string();
        // The climb stops at the canonical root; if resolving the root fails, ec is set and the
        // climb is skipped.
        const fs::path top = fs::canonical(sysroot, ec);
        for (fs::path p = real; !ec && p.has_parent_path() && p != top && p != p.root_path(); p = p.parent_path()) {
            if (fs::exists(p / "idVendor", ec) && fs::exists(p / "idProduct", ec)) {
                port.usbid = firstline(p / "idVendor") + ":" + firstline(p / "idProduct");
                port.product = firstline(p / "product");
                break;
            }
        }
        // The outer loop tests the same ec, so an error left over from the climb would end the
        // whole listing.
        ec.clear();
        ports.push_back(port);
    }
    tidyports(ports);
    return ports;
}

std::vector<PortInfo> listserialports() {
    std::error_code ec;
    if (fs::is_directory("/sys/class/tty", ec)) return listsysfsports("/sys");
    // macOS and the BSDs: the call-out devices.
    std::vector<PortInfo> ports;
    for (fs::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Takes only names that begin with "cu."; rfind at position 0 tests the prefix.
        if (name.rfind("cu.", 0) == 0) ports.push_back({it->path().string(), "", ""});
    }
    tidyports(ports);
    return ports;
}

}  // namespace antscan
