// Serial ports on Windows: the names from the registry's serial device map, and the USB identity
// of each from the Plug and Play records of the Ports class.
#include <algorithm>
#include <cwctype>

// clang-format off
#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <devpkey.h>
#include <setupapi.h>
// clang-format on

#include "analyser/ports.h"
#include "text/win32.h"

namespace antscan {
namespace {

// Reads a string registry value; any failure, or a value that is not REG_SZ, gives an empty
// string.
std::wstring regstring(HKEY key, const wchar_t* value) {
    wchar_t buf[256];
    // One wchar_t of the buffer is held back so that a terminator fits even when the stored value
    // lacks one; on return size holds the bytes actually written.
    DWORD size = sizeof buf - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    // Registry strings need not be terminated, so a terminator is written after the returned
    // bytes: a 10-byte value ends at buf[5].
    buf[size / sizeof(wchar_t)] = L'\0';
    return buf;
}

// "USB\VID_0483&PID_5740&REV_0200" gives "0483:5740".
std::string usbidof(std::wstring hardwareid) {
    // The id is uppercased first so that "vid_" matches as well as "VID_"; the result is
    // lowercased again below.
    for (wchar_t& c : hardwareid) c = static_cast<wchar_t>(std::towupper(c));
    const std::size_t vid = hardwareid.find(L"VID_");
    const std::size_t pid = hardwareid.find(L"PID_");
    if (hardwareid.rfind(L"USB\\", 0) != 0 || vid == std::wstring::npos || pid == std::wstring::npos) return {};
    // Takes the four characters after each marker. substr clamps at the end, so a cut-short id
    // gives fewer digits instead of throwing.
    std::string id = narrow(hardwareid.substr(vid + 4, 4)) + ":" + narrow(hardwareid.substr(pid + 4, 4));
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

void addserialcomm(std::vector<PortInfo>& ports) {
    HKEY key;
    // Without the device map key no names are added here, and the Plug and Play pass can still
    // supply ports.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    // Values are enumerated by index until ERROR_NO_MORE_ITEMS; a value that fails to read or is
    // not a string is skipped, and the walk goes on.
    for (DWORD i = 0;; ++i) {
        wchar_t valuename[256];
        // namelength and size are in/out parameters, so they are reset for each value.
        DWORD namelength = 256;
        wchar_t data[256];
        DWORD size = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG rc = RegEnumValueW(key, i, valuename, &namelength, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
        data[size / sizeof(wchar_t)] = L'\0';
        // The value's data, not its name, is the port name, such as "COM3".
        ports.push_back({narrow(data), "", ""});
    }
    RegCloseKey(key);
}

void addusbidentities(std::vector<PortInfo>& ports) {
    // DIGCF_PRESENT limits the set to Ports-class devices that are attached now.
    const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        const std::string name = narrow(regstring(key, L"PortName"));
        RegCloseKey(key);
        // A device with no PortName cannot be matched to a port name, so it is skipped.
        if (name.empty()) continue;
        wchar_t ids[1024] = {};
        std::string usbid;
        if (SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(ids),
                                              sizeof ids - 2 * sizeof(wchar_t), nullptr)) {
            usbid = usbidof(ids);
        }
        // The product name the device itself reports ("tinySA"), not the driver's description.
        wchar_t product[256] = {};
        DEVPROPTYPE type = 0;
        std::string productname;
        if (SetupDiGetDevicePropertyW(set, &device, &DEVPKEY_Device_BusReportedDeviceDesc, &type,
                                      reinterpret_cast<BYTE*>(product), sizeof product - sizeof(wchar_t), nullptr, 0) &&
            type == DEVPROP_TYPE_STRING) {
            productname = narrow(product);
        }
        auto it = std::find_if(ports.begin(), ports.end(), [&](const PortInfo& p) { return p.name == name; });
        // A Plug and Play port missing from the device map is added at the end; tidyports puts the
        // list in order later.
        if (it == ports.end()) it = ports.insert(ports.end(), {name, "", ""});
        // The product name is kept only together with a USB identity, so a port without one never
        // shows a name.
        if (!usbid.empty()) {
            it->usbid = usbid;
            it->product = productname;
        }
    }
    SetupDiDestroyDeviceInfoList(set);
}

}  // namespace

// The device map pass runs first so that the second pass can attach identities to names already
// listed; tidyports then orders the result.
std::vector<PortInfo> listserialports() {
    std::vector<PortInfo> ports;
    addserialcomm(ports);
    addusbidentities(ports);
    tidyports(ports);
    return ports;
}

}  // namespace antscan
