// The platform's serial port, reduced to what the link needs. One implementation per platform:
// serial_posix.cpp and serial_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace antscan {

struct SerialPort {
    std::intptr_t handle = -1;  // file descriptor or HANDLE
    std::string name;           // as given, for messages
    int readtimeoutms = -1;     // the read time-out the port is set to, where the platform keeps one
};

// Opens the port raw at 9600 8N1 without flow control, taking it for this program alone.
// Throws std::runtime_error naming the port when it cannot be opened or is in use.
SerialPort serialopen(const std::string& name);

// Writes every byte; throws when the device has gone.
void serialwrite(SerialPort& port, const char* data, std::size_t size);

// Waits at most `timeoutms` for the first byte, then returns at once with whatever bytes are
// waiting (up to `capacity`). Returns 0 when the wait ran out. Throws when the device has gone.
std::size_t serialread(SerialPort& port, char* buffer, std::size_t capacity, int timeoutms);

// Waits until every byte written has left the port. Received bytes stay.
void serialdrain(SerialPort& port);

void serialclose(SerialPort& port);

}  // namespace antscan
