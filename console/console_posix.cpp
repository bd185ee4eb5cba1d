// Console and interrupt handling on POSIX systems, where text is UTF-8 throughout.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

#include "console/console.h"

namespace antscan {
namespace {

// The guarded path lives in a fixed buffer so that the signal handler can use it safely.
char guarded[4096];
std::atomic<bool> haveguarded{false};

std::atomic<int> guardedsocket{-1};
const char* guardedbytes = nullptr;

// The line the interrupt key leaves on the error stream, in a fixed buffer too.
char note[1024];
std::atomic<std::size_t> notelength{0};

// A progress line is on the screen.
std::atomic<bool> progressonscreen{false};

extern "C" void oninterrupt(int sig) {
    const int sock = guardedsocket.load();
    if (sock >= 0 && guardedbytes) ::send(sock, guardedbytes, std::strlen(guardedbytes), MSG_NOSIGNAL);
    if (haveguarded.load()) ::unlink(guarded);
    if (const std::size_t n = notelength.load(); n > 0 && progressonscreen.load() && ::write(1, "\n", 1) < 0) {
        // The note goes on the line the progress stood on.
    }
    if (const std::size_t n = notelength.load(); n > 0 && ::write(2, note, n) < 0) {
        // Nothing more can be said.
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void progressshown(bool shown) { progressonscreen.store(shown); }

void installinterrupthandler() {
    struct sigaction sa{};
    sa.sa_handler = oninterrupt;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    // A file-size limit then shows as a failed write that we report, not a silent death.
    std::signal(SIGXFSZ, SIG_IGN);
}

void guardsocket(std::intptr_t socket, const char* bytes) {
    guardedsocket.store(-1);
    guardedbytes = bytes;
    guardedsocket.store(static_cast<int>(socket));
}

bool consoleisterminal() {
    static const bool terminal = ::isatty(1) == 1;
    return terminal;
}

void interruptnote(const std::string& line) {
    notelength.store(0);
    if (line.size() >= sizeof note) return;
    std::memcpy(note, line.data(), line.size());
    notelength.store(line.size());
}

void guardfile(const std::string& path) {
    haveguarded.store(false);
    if (path.empty() || path.size() >= sizeof guarded) return;
    std::memcpy(guarded, path.c_str(), path.size() + 1);
    haveguarded.store(true);
}

bool readconsoleline(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        const int c = std::getc(stdin);
        if (c == EOF) {
            if (std::ferror(stdin) && errno == EINTR) {
                std::clearerr(stdin);
                continue;
            }
            return any;
        }
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void writeconsole(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace antscan
