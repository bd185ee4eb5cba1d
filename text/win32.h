// Text helpers for the Windows platform files (systemtext_win32.cpp holds them).
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace antscan {

// UTF-8 to and from the UTF-16 of the system's wide calls.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
// The system's text for an error code from GetLastError().
std::string windowserror(DWORD code);

}  // namespace antscan
