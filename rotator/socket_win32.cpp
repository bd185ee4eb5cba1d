// TCP on Windows (Winsock).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "rotator/netsocket.h"

namespace antscan {
namespace {

// NetSocket keeps the handle as an integer; this turns it back into the Winsock SOCKET that every
// call below passes on.
SOCKET sockof(const NetSocket& s) { return static_cast<SOCKET>(s.handle); }

std::string wsaerror(int code) {
    char* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its pointer
    // into `text`, hence the pointer-to-pointer cast; `n` is the text's length, and 0 on failure.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // When the system has no text for the code, the message falls back to "error" and the number.
    std::string message = n && text ? std::string(text, n) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    // System messages end in a period and a line break; stripping them lets the text sit inside
    // the callers' own sentences and parentheses.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

void startup() {
    // The static is initialised once per process, so WSAStartup runs only on the first call; a
    // failure is remembered and every later call throws again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) throw NetError("Windows sockets are not available");
}

// Waits until the socket is readable (or writable); false when the time ran out.
bool waitfor(SOCKET s, bool write, int timeoutms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(s, &failed);
    // Milliseconds are split into seconds and microseconds, e.g. 1500 ms becomes 1 s and 500000
    // µs.
    timeval tv{timeoutms / 1000, (timeoutms % 1000) * 1000};
    // Winsock ignores select's first argument. When waiting to write, the socket also goes in the
    // exception set, where Winsock reports a non-blocking connect that failed; a positive count
    // can therefore mean failure, which the caller reads from SO_ERROR.
    const int ready = select(0, write ? nullptr : &set, write ? &set : nullptr, write ? &failed : nullptr, &tv);
    if (ready == SOCKET_ERROR) throw NetError("waiting on the connection failed: " + wsaerror(WSAGetLastError()));
    return ready > 0;
}

}  // namespace

NetSocket netconnect(const std::string& host, const std::string& port, int timeoutms) {
    startup();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    // getaddrinfo returns its error code directly, not through WSAGetLastError.
    if (rc != 0) throw NetError("the address does not resolve (" + wsaerror(rc) + ")");
    std::string why = "no address to try";
    // Each resolved address is tried in turn; `why` keeps the last failure, and that becomes the
    // thrown message.
    for (addrinfo* a = found; a; a = a->ai_next) {
        const SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) {
            why = wsaerror(WSAGetLastError());
            continue;
        }
        // Non-blocking mode lets the connect be bounded by `timeoutms`: connect returns at once
        // with WSAEWOULDBLOCK while it is still in progress.
        u_long nonblocking = 1;
        ioctlsocket(s, FIONBIO, &nonblocking);
        int err = 0;
        if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == SOCKET_ERROR) {
            err = WSAGetLastError();
            if (err == WSAEWOULDBLOCK) {
                if (!waitfor(s, true, timeoutms)) {
                    err = WSAETIMEDOUT;
                } else {
                    int len = sizeof err;
                    // SO_ERROR holds 0 when the connect succeeded, or the connect's own error when
                    // select woke on the exception set.
                    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
                }
            }
        }
        if (err != 0) {
            why = wsaerror(err);
            closesocket(s);
            continue;
        }
        // Blocking mode is restored so that netsend and netrecv block. TCP_NODELAY sends each
        // short command at once.
        nonblocking = 0;
        ioctlsocket(s, FIONBIO, &nonblocking);
        const BOOL one = TRUE;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        freeaddrinfo(found);
        NetSocket sock;
        sock.handle = static_cast<std::intptr_t>(s);
        return sock;
    }
    freeaddrinfo(found);
    throw NetError(why);
}

void netsend(NetSocket& sock, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop drops what went out and sends the
        // rest.
        const int n = send(sockof(sock), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (n == SOCKET_ERROR || n == 0) throw NetError("the connection broke: " + wsaerror(WSAGetLastError()));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::size_t netrecv(NetSocket& sock, char* buffer, std::size_t capacity, int timeoutms) {
    // A timeout returns 0 bytes; a closed or broken connection throws instead.
    if (!waitfor(sockof(sock), false, timeoutms)) return 0;
    const int n = recv(sockof(sock), buffer, static_cast<int>(capacity), 0);
    if (n == 0) throw NetError("the connection was closed");
    if (n == SOCKET_ERROR) throw NetError("the connection broke: " + wsaerror(WSAGetLastError()));
    return static_cast<std::size_t>(n);
}

void netclose(NetSocket& sock) {
    // A handle of -1 marks the socket as closed, so closing it twice does no harm.
    if (sock.handle != -1) closesocket(sockof(sock));
    sock.handle = -1;
}

}  // namespace antscan
