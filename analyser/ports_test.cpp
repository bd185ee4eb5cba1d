/*
 * Checks the platform-independent port helpers and the platform lister: describeports' wording for
 * an empty and a mixed list, tidyports' ordering, its removal of printer ports and of the
 * duplicate COM3, and that listserialports on the running machine yields only named ports with
 * well-formed USB ids.
 */
#include "analyser/ports.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(Ports, TheListingMarksUsbDevicesByTheirIdentity) {
    EXPECT_EQ(describeports({}), "no serial ports were found");
    // Each entry is name, product, usbid. A product shows only together with a USB id, and an
    // entry with an empty id shows its bare name.
    EXPECT_EQ(describeports({{"COM3", "tinySA", "0483:5740"}, {"COM5", "", ""}, {"COM12", "", "067b:2303"}}),
              "serial ports here: COM3 (tinySA, USB 0483:5740), COM5, COM12 (USB 067b:2303)");
}

TEST(Ports, ListedInCountingOrderWithoutPrinterPorts) {
    std::vector<PortInfo> ports = {{"/dev/ttyACM10", "", ""}, {"COM10", "", ""}, {"LPT1", "", ""},
                                   {"/dev/ttyACM2", "", ""}, {"COM3", "", ""}, {"/dev/ttyUSB0", "", ""},
                                   {"COM3", "tinySA", "0483:5740"}, {"/dev/ttyS0", "", ""}, {"/dev/ttyACM1", "", ""}};
    // COM3 appears twice, and the expected list keeps it once. Numbered names sort by their
    // number, so ACM2 comes before ACM10.
    tidyports(ports);
    std::vector<std::string> names;
    for (const PortInfo& p : ports) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyACM1", "/dev/ttyACM2", "/dev/ttyACM10", "/dev/ttyS0",
                                               "/dev/ttyUSB0", "COM3", "COM10"}));
}

TEST(Ports, ListingThisMachinesPortsNeverFails) {
    for (const PortInfo& p : listserialports()) {
        EXPECT_FALSE(p.name.empty());
        // Nine characters is the "vvvv:pppp" form that usbid takes.
        EXPECT_TRUE(p.usbid.empty() || p.usbid.size() == 9) << p.usbid;
    }
}

}  // namespace
}  // namespace antscan
