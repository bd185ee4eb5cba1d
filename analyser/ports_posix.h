// Serial ports as Linux's sysfs shows them, under any root so that tests can use a tree of their own.
#pragma once

#include <string>
#include <vector>

#include "analyser/ports.h"

namespace antscan {

// The ports in `sysroot`/class/tty that have a device behind them, each named /dev/<entry>, with
// the USB identity of the nearest USB device above it. Legacy 8250 entries with no port behind
// them are left out.
std::vector<PortInfo> listsysfsports(const std::string& sysroot);

}  // namespace antscan
