// Serial port on Windows.
#include <stdexcept>

#include "analyser/serial.h"
#include "text/win32.h"

namespace antscan {
namespace {

HANDLE handleof(const SerialPort& port) { return reinterpret_cast<HANDLE>(port.handle); }

[[noreturn]] void gone(const SerialPort& port, const std::string& what) {
    throw std::runtime_error("the analyser on port " + port.name + " is no longer reachable (" + what +
                             "); check its cable and start the run again");
}

// Bytes received and waiting to be read. Asking is also how a vanished device shows: Windows
// (and Wine) can keep returning zero bytes from a port that has gone without failing the read.
DWORD queuedbytes(const SerialPort& port) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handleof(port), &errors, &status)) gone(port, windowserror(GetLastError()));
    return status.cbInQue;
}

}  // namespace

SerialPort serialopen(const std::string& name) {
    SerialPort port;
    port.name = name;
    // The \\.\ prefix lets COM10 and above open; a name that has it already is used as it is.
    const std::string path = name.rfind("\\\\.\\", 0) == 0 ? name : "\\\\.\\" + name;
    // No sharing: a port held by another program fails to open with "access denied".
    const HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION) {
            throw std::runtime_error("cannot open port " + name + ": it is in use by another program");
        }
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
            throw std::runtime_error("cannot open port " + name + ": it does not exist");
        }
        throw std::runtime_error("cannot open port " + name + ": " + windowserror(err));
    }
    auto failopen = [&](const std::string& why) {
        const std::string text = why + ": " + windowserror(GetLastError());
        CloseHandle(h);
        throw std::runtime_error("cannot open port " + name + ": " + text);
    };
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) failopen("it is not a serial port");
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(h, &dcb)) failopen("cannot set 9600 8N1");
    port.handle = reinterpret_cast<std::intptr_t>(h);
    return port;
}

void serialwrite(SerialPort& port, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 65536 ? 65536 : static_cast<DWORD>(size);
        if (!WriteFile(handleof(port), data, chunk, &written, nullptr)) {
            gone(port, "write failed: " + windowserror(GetLastError()));
        }
        if (written == 0) queuedbytes(port);
        data += written;
        size -= written;
    }
}

std::size_t serialread(SerialPort& port, char* buffer, std::size_t capacity, int timeoutms) {
    const HANDLE h = handleof(port);
    // Bytes already waiting are taken at once, as many as there are: a read that asks for no more
    // than is queued returns without waiting for its time-out.
    auto take = [&](char* into, DWORD want) -> DWORD {
        DWORD got = 0;
        if (!ReadFile(h, into, want, &got, nullptr)) gone(port, "read failed: " + windowserror(GetLastError()));
        return got;
    };
    const DWORD room = capacity > 65536 ? 65536 : static_cast<DWORD>(capacity);
    DWORD waiting = queuedbytes(port);
    if (waiting > 0) return take(buffer, waiting < room ? waiting : room);

    // Nothing waiting: wait for one byte, at most the time-out, then take whatever followed it.
    if (port.readtimeoutms != timeoutms) {
        COMMTIMEOUTS t{};
        t.ReadTotalTimeoutConstant = static_cast<DWORD>(timeoutms);
        if (!SetCommTimeouts(h, &t)) gone(port, windowserror(GetLastError()));
        port.readtimeoutms = timeoutms;
    }
    const ULONGLONG start = GetTickCount64();
    if (take(buffer, 1) == 0) {
        queuedbytes(port);  // throws when the device has gone
        // A read that came back empty before its time-out (a driver that does not wait) must not
        // turn the caller's loop into a spin: sit out the rest of the time-out.
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent < static_cast<ULONGLONG>(timeoutms)) Sleep(static_cast<DWORD>(static_cast<ULONGLONG>(timeoutms) - spent));
        return 0;
    }
    waiting = queuedbytes(port);
    if (waiting == 0 || room == 1) return 1;
    return 1 + take(buffer + 1, waiting < room - 1 ? waiting : room - 1);
}

void serialdrain(SerialPort& port) {
    if (!FlushFileBuffers(handleof(port))) gone(port, "drain failed: " + windowserror(GetLastError()));
}

void serialclose(SerialPort& port) {
    if (port.handle != -1) {
        CloseHandle(handleof(port));
        port.handle = -1;
    }
}

}  // namespace antscan
