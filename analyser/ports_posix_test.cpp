/*
 * Builds a throwaway sysfs tree in a temporary directory and checks what listsysfsports makes of
 * it. The fixture's SetUp lays out USB device directories with their identity files, then tty
 * class entries whose device links point into that tree, and TearDown removes the whole tree. A
 * second test points the lister at a root that does not exist and expects an empty list.
 */
#include "analyser/ports_posix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace antscan {
namespace {

namespace fs = std::filesystem;

// A small sysfs: a TinySA and a USB serial adapter, a legacy port with no hardware, a real
// on-board port and a virtual terminal.
class FakeSysfs : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sysfs-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern holds the created directory's name
        // afterwards; a null return stops the test before any file is written.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        usbdevice("devices/pci0000:00/usb1/1-2", "0483", "5740", "tinySA");
        usbdevice("devices/pci0000:00/usb1/1-3", "067b", "2303", "USB-Serial Controller");
        fs::create_directories(root + "/devices/platform/serial8250");
        fs::create_directories(root + "/devices/pnp0/00:05");
        port("ttyACM0", "../../../devices/pci0000:00/usb1/1-2/1-2:1.0");
        port("ttyUSB0", "../../../devices/pci0000:00/usb1/1-3/1-3:1.0/ttyUSB0");
        // ttyS0's link leads to the platform serial8250 directory, the legacy entry with no port
        // behind it that the lister leaves out; ttyS4's link leads elsewhere, so ttyS4 stays.
        port("ttyS0", "../../../devices/platform/serial8250");
        port("ttyS4", "../../../devices/pnp0/00:05");
        // tty0 gets no device link, so it must not be listed.
        fs::create_directories(root + "/class/tty/tty0");
    }
    void TearDown() override { fs::remove_all(root); }

    void usbdevice(const std::string& dir, const char* vendor, const char* product, const char* name) {
        fs::create_directories(root + "/" + dir);
        std::ofstream(root + "/" + dir + "/idVendor") << vendor << "\n";
        std::ofstream(root + "/" + dir + "/idProduct") << product << "\n";
        std::ofstream(root + "/" + dir + "/product") << name << "\n";
    }
    void port(const std::string& name, const std::string& target) {
        fs::create_directories(root + "/class/tty/" + name);
        const fs::path device = root + "/class/tty/" + name + "/device";
        // The target is relative to the entry's own directory, three levels below root, so the
        // relative symlink resolves inside the fake tree and points at a directory that exists.
        fs::create_directories(fs::path(root + "/class/tty/" + name) / target);
        fs::create_directory_symlink(target, device);
    }
};

TEST_F(FakeSysfs, ListsRealPortsWithTheirUsbIdentity) {
    const std::vector<PortInfo> ports = listsysfsports(root);
    // The expected text has ACM before S before USB, leaves out tty0 and ttyS0, and gives ttyUSB0
    // the identity of 1-3, two levels above its link target.
    EXPECT_EQ(describeports(ports),
              "serial ports here: /dev/ttyACM0 (tinySA, USB 0483:5740), /dev/ttyS4, "
              "/dev/ttyUSB0 (USB-Serial Controller, USB 067b:2303)");
}

TEST(Sysfs, NoTreeListsNothing) { EXPECT_TRUE(listsysfsports("/nonexistent-sysfs").empty()); }

}  // namespace
}  // namespace antscan
