// The operator's console: messages, prompts and the interrupt key. Text inside the program is UTF-8;
// the platform file converts where the system uses another encoding.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace antscan {

// One console line: the pieces joined by single blanks.
void showmsg(std::initializer_list<std::string_view> pieces);

// Shows the text without a line end and returns the operator's line without its line end, otherwise
// untrimmed. Throws when the console input has ended.
std::string prompt(std::string_view text);

// On a terminal, shows the text as one line redrawn in place at each call (progress during a long
// wait); elsewhere it shows nothing, so that a transcript stays exactly the messages.
void showprogress(std::string_view text);
// Erases the progress line, if one is shown.
void clearprogress();

// Platform part (console_posix.cpp, console_win32.cpp).

// True when the console output is a terminal, where a line can be redrawn in place.
bool consoleisterminal();
// The connection to which the interrupt key sends `bytes` before the program ends (-1: none), so
// that a device the program drives is told to stop. `bytes` must outlive the guard.
void guardsocket(std::intptr_t socket, const char* bytes);

// Tells the interrupt key whether a progress line is on the screen: it ends that line before its
// note, so that the note stands on a line of its own.
void progressshown(bool shown);
// Makes the interrupt key end the program at once, removing the guarded file first.
void installinterrupthandler();
// The line (with its line end) that the interrupt key leaves on the error stream before the program
// ends, saying what was kept (empty: none).
void interruptnote(const std::string& line);
// The temporary file that an interrupt must not leave behind (empty: none).
void guardfile(const std::string& path);
// Reads one raw line from the console into `line` (without its line end); false at end of input.
bool readconsoleline(std::string& line);
// Writes text to the console and makes it visible at once.
void writeconsole(std::string_view text);

}  // namespace antscan
