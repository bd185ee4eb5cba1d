// Console, text encodings and the interrupt key on Windows. Text inside the program is UTF-8; the
// settings file and the plot file use the ANSI code page, the console its own wide-character calls.
#include <winsock2.h>

#include <atomic>
#include <cstring>

#include "console/console.h"
#include "text/systemtext.h"
#include "text/win32.h"

namespace antscan {
namespace {

wchar_t guarded[32768];
std::atomic<bool> haveguarded{false};

std::atomic<SOCKET> guardedsocket{INVALID_SOCKET};
const char* guardedbytes = nullptr;

// The line the interrupt key leaves on the error stream.
char note[1024];
std::atomic<std::size_t> notelength{0};

// A progress line is on the screen.
std::atomic<bool> progressonscreen{false};

BOOL WINAPI oninterrupt(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        const SOCKET sock = guardedsocket.load();
        if (sock != INVALID_SOCKET && guardedbytes) send(sock, guardedbytes, static_cast<int>(std::strlen(guardedbytes)), 0);
        if (haveguarded.load()) DeleteFileW(guarded);
        if (const std::size_t n = notelength.load(); n > 0) {
            DWORD written = 0;
            if (progressonscreen.load()) WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "\n", 1, &written, nullptr);
            WriteFile(GetStdHandle(STD_ERROR_HANDLE), note, static_cast<DWORD>(n), &written, nullptr);
        }
        ExitProcess(128 + 2);
    }
    return FALSE;
}

}  // namespace

void progressshown(bool shown) { progressonscreen.store(shown); }

namespace {

HANDLE stdinhandle() { return GetStdHandle(STD_INPUT_HANDLE); }

bool isconsole(HANDLE h) {
    DWORD mode;
    return GetConsoleMode(h, &mode) != 0;
}

}  // namespace

void guardsocket(std::intptr_t socket, const char* bytes) {
    guardedsocket.store(INVALID_SOCKET);
    guardedbytes = bytes;
    guardedsocket.store(socket == -1 ? INVALID_SOCKET : static_cast<SOCKET>(socket));
}

bool consoleisterminal() {
    static const bool terminal = isconsole(GetStdHandle(STD_OUTPUT_HANDLE));
    return terminal;
}

void installinterrupthandler() { SetConsoleCtrlHandler(oninterrupt, TRUE); }

void interruptnote(const std::string& line) {
    notelength.store(0);
    if (line.size() >= sizeof note) return;
    std::memcpy(note, line.data(), line.size());
    notelength.store(line.size());
}

void guardfile(const std::string& path) {
    haveguarded.store(false);
    const std::wstring wide = widen(path);
    if (wide.empty() || wide.size() >= sizeof guarded / sizeof guarded[0]) return;
    std::memcpy(guarded, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    haveguarded.store(true);
}

bool readconsoleline(std::string& line) {
    line.clear();
    const HANDLE in = stdinhandle();
    if (isconsole(in)) {
        // Typed text arrives as wide characters, whatever the console's code page.
        std::wstring wide;
        for (;;) {
            wchar_t buf[256];
            DWORD got = 0;
            if (!ReadConsoleW(in, buf, 256, &got, nullptr)) return false;
            if (got == 0) break;
            // Ctrl+Z at the start of a line is the console's end of input.
            if (wide.empty() && buf[0] == 0x1A) return false;
            wide.append(buf, got);
            if (wide.back() == L'\n') break;
        }
        if (wide.empty()) return false;
        if (wide.back() == L'\n') wide.pop_back();
        if (!wide.empty() && wide.back() == L'\r') wide.pop_back();
        line = narrow(wide);
        return true;
    }
    // Redirected input is text in the ANSI code page.
    std::string raw;
    bool any = false;
    for (;;) {
        char c;
        DWORD got = 0;
        if (!ReadFile(in, &c, 1, &got, nullptr) || got == 0) break;
        any = true;
        if (c == '\n') break;
        raw += c;
    }
    if (!any) return false;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    line = fromsystemtext(raw);
    return true;
}

void writeconsole(std::string_view text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    if (isconsole(out)) {
        const std::wstring wide = widen(crlf);
        DWORD written;
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const std::string bytes = tosystemtext(crlf);
    DWORD written;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace antscan
