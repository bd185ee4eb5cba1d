// The command link to the analyser: command lines out, reply lines in.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/serial.h"

namespace antscan {

// A reply line longer than this cannot be anything the program uses; the rest of such a line is
// passed over so that a device that never sends a line end cannot make memory grow.
inline constexpr std::size_t maxreplyline = 4096;

// Per-byte read time-out.
inline constexpr int readtimeoutms = 100;

// The analyser's console prompt. It follows the reply to every command line, with no line end.
inline constexpr std::string_view analyserprompt = "ch> ";

// How long an analyser known to echo may take to echo a command: its firmware runs console
// commands between the steps of a sweep.
inline constexpr std::chrono::seconds echowait{2};

// The longest command line the analyser's console holds; it drops the characters beyond.
inline constexpr std::size_t maxcommandline = 47;

struct Link {
    SerialPort port;
    std::string rx;             // received bytes not yet handed out, from rxstart on
    std::size_t rxstart = 0;
    bool skipping = false;      // inside an overlong line, dropping bytes up to its line feed
    std::chrono::steady_clock::time_point lastrx;  // when the last byte arrived (or the link opened)
    std::vector<std::string> sent;  // every command sent, to recognise late echoes
    bool echoes = false;   // the analyser has been seen to echo a command
    bool prompts = false;  // the analyser has been seen to send its prompt
    bool crlf = false;     // the analyser has been seen to end a line with CR LF
    bool echoed = false;   // the last command's echo has been read
};

Link openlink(const std::string& portname);

// Sends the command as its UTF-8 bytes and CR LF, then reads and drops its echo. An analyser never
// seen to echo costs one reply line (or one time-out when there is none). Once the analyser has
// echoed, it is given `echowait` for this command's echo, and reply lines that came before it (a
// greeting, a surplus reply, a late prompt, the late echo of an earlier command) are dropped with
// it, so that every command's reply starts after its own echo. Returns when the analyser took the
// command: when its echo arrived, or when it was written where no echo came.
std::chrono::steady_clock::time_point sendcmd(Link& link, std::string_view command);

// Sends a command and returns the lines of its reply up to the prompt that ends it, without their
// line ends; for an analyser seen to send its prompt. Gives up on a reply that has not ended
// within `echowait`, returning what came.
std::vector<std::string> query(Link& link, std::string_view command);

// Returns the bytes up to and including the next line feed; waits at most 0.1 s for each byte and
// returns what it has (possibly nothing) when that wait runs out. Bytes after the line feed stay for
// the next call. An overlong line comes back empty, with all its bytes dropped. With `atprompt`, the
// analyser's prompt (once or more) waiting at the start of a line, with nothing after it, comes back
// at once as one prompt. With `hold`, part of a line that a gap has cut off is kept, and nothing is
// returned, until its line end comes or no byte has come for `hold`.
std::string readline(Link& link, bool atprompt = false,
                     std::chrono::steady_clock::duration hold = std::chrono::steady_clock::duration::zero());

// The line with any prompts in front of it removed.
std::string_view withoutprompts(std::string_view line);

// Waits until `until` while watching the port, so that an analyser that has gone (unplugged, its
// line dropped) is reported at once, not when the wait is over: throws as a read does then. Bytes
// that arrive meanwhile are kept for the next read.
void watchuntil(Link& link, std::chrono::steady_clock::time_point until);

// Waits for every written byte to leave the port; received bytes stay.
void flush(Link& link);

void closelink(Link& link);

}  // namespace antscan
