// The command link to the analyser: command lines out, reply lines in.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "analyser/serial.h"

namespace antscan {

// A reply line longer than this cannot be anything the program uses; the rest of such a line is
// passed over so that a device that never sends a line end cannot make memory grow.
inline constexpr std::size_t maxreplyline = 4096;

// Per-byte read time-out.
inline constexpr int readtimeoutms = 100;

struct Link {
    SerialPort port;
    std::string rx;             // received bytes not yet handed out, from rxstart on
    std::size_t rxstart = 0;
    bool skipping = false;      // inside an overlong line, dropping bytes up to its line feed
    std::chrono::steady_clock::time_point lastrx;  // when the last byte arrived (or the link opened)
};

Link openlink(const std::string& portname);

// Sends the command as its UTF-8 bytes and CR LF, then reads and drops one reply line.
void sendcmd(Link& link, std::string_view command);

// Returns the bytes up to and including the next line feed; waits at most 0.1 s for each byte and
// returns what it has (possibly nothing) when that wait runs out. Bytes after the line feed stay for
// the next call. An overlong line comes back empty, with all its bytes dropped.
std::string readline(Link& link);

// Waits for every written byte to leave the port; received bytes stay.
void flush(Link& link);

void closelink(Link& link);

}  // namespace antscan
