#include "analyser/ports.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(Ports, TheListingMarksUsbDevicesByTheirIdentity) {
    EXPECT_EQ(describeports({}), "no serial ports were found");
    EXPECT_EQ(describeports({{"COM3", "tinySA", "0483:5740"}, {"COM5", "", ""}, {"COM12", "", "067b:2303"}}),
              "serial ports here: COM3 (tinySA, USB 0483:5740), COM5, COM12 (USB 067b:2303)");
}

TEST(Ports, ListingThisMachinesPortsNeverFails) {
    for (const PortInfo& p : listserialports()) {
        EXPECT_FALSE(p.name.empty());
        EXPECT_TRUE(p.usbid.empty() || p.usbid.size() == 9) << p.usbid;
    }
}

}  // namespace
}  // namespace antscan
