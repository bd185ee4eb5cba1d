// Text in the system's encoding on Windows: the ANSI code page for files, UTF-16 for the system's
// calls. Text inside the program is UTF-8.
#include <windows.h>

#include "text/systemtext.h"
#include "text/win32.h"

namespace antscan {
namespace {

std::string codepage(std::wstring_view wide, UINT page) {
    if (wide.empty()) return {};
    // No "best fit" look-alikes: a character the code page lacks becomes the default "?".
    const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(page, flags, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring fromcodepage(std::string_view text, UINT page) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

std::wstring widen(std::string_view utf8) { return fromcodepage(utf8, CP_UTF8); }

std::string narrow(std::wstring_view wide) { return codepage(wide, CP_UTF8); }

std::string windowserror(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    return narrow(message);
}

std::string tosystemtext(std::string_view utf8) {
    // Characters the code page cannot hold become "?".
    return codepage(widen(utf8), CP_ACP);
}

std::string fromsystemtext(std::string_view text) { return narrow(fromcodepage(text, CP_ACP)); }

}  // namespace antscan
