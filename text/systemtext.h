// Text in the system's encoding. Text inside the program is UTF-8; the plot files, the session file,
// the settings file and file names are in the system's encoding. One implementation per platform:
// systemtext_posix.cpp (UTF-8 throughout) and systemtext_win32.cpp (the ANSI code page).
#pragma once

#include <string>
#include <string_view>

namespace antscan {

// Converts UTF-8 text to the system's text encoding, for the plot file and file names; a character
// the system's encoding lacks becomes "?".
std::string tosystemtext(std::string_view utf8);
// Converts text in the system's encoding (the settings file) to UTF-8.
std::string fromsystemtext(std::string_view text);

}  // namespace antscan
