// TCP on POSIX systems.
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rotator/netsocket.h"

namespace antscan {
namespace {

// The descriptor is kept widened in NetSocket::handle and narrowed back here.
int fd(const NetSocket& s) { return static_cast<int>(s.handle); }

// Waits until the descriptor is readable (or writable); false when the time ran out.
bool waitfor(int f, bool write, int timeoutms) {
    // The deadline is fixed once, so a select restarted after EINTR waits only for the time left
    // rather than for the whole time again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        timeval tv{};
        // Once the deadline has passed, tv stays zero and select only polls.
        if (left.count() > 0) {
            tv.tv_sec = static_cast<time_t>(left.count() / 1000000);
            tv.tv_usec = static_cast<suseconds_t>(left.count() % 1000000);
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(f, &set);
        const int ready = ::select(f + 1, write ? nullptr : &set, write ? &set : nullptr, nullptr, &tv);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw NetError(std::string("waiting on the connection failed: ") + std::strerror(errno));
        // 0 from select means the time ran out.
        return ready > 0;
    }
}

}  // namespace

NetSocket netconnect(const std::string& host, const std::string& port, int timeoutms) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) throw NetError(std::string("the address does not resolve (") + ::gai_strerror(rc) + ")");
    std::string why = "no address to try";
    // Each resolved address is tried in turn, and why keeps the last failure, which is thrown if
    // none connects.
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int f = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (f < 0) {
            why = std::strerror(errno);
            continue;
        }
        // select cannot watch a descriptor at or above FD_SETSIZE, so such a socket is closed and
        // the next address tried.
        if (f >= FD_SETSIZE) {
            ::close(f);
            why = "too many open descriptors";
            continue;
        }
        // Non-blocking makes connect return at once with EINPROGRESS, so the wait can be bounded
        // by timeoutms through waitfor.
        const int flags = ::fcntl(f, F_GETFL);
        ::fcntl(f, F_SETFL, flags | O_NONBLOCK);
        int err = 0;
        if (::connect(f, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                if (!waitfor(f, true, timeoutms)) {
                    err = ETIMEDOUT;
                } else {
                    // After the socket turns writable, SO_ERROR tells whether the connect
                    // succeeded (0) or why it failed.
                    socklen_t len = sizeof err;
                    ::getsockopt(f, SOL_SOCKET, SO_ERROR, &err, &len);
                }
            }
        }
        if (err != 0) {
            why = std::strerror(err);
            ::close(f);
            continue;
        }
        ::fcntl(f, F_SETFL, flags & ~O_NONBLOCK);
        // By this point the socket is blocking again, so netrecv's waits rest on SO_RCVTIMEO;
        // TCP_NODELAY sends each short command at once instead of holding it to merge with later
        // bytes.
        const int one = 1;
        ::setsockopt(f, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef SO_NOSIGPIPE
        ::setsockopt(f, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
        ::freeaddrinfo(found);
        NetSocket s;
        s.handle = f;
        return s;
    }
    ::freeaddrinfo(found);
    throw NetError(why);
}

void netsend(NetSocket& sock, std::string_view bytes) {
#ifdef MSG_NOSIGNAL
    // MSG_NOSIGNAL keeps a broken peer from raising SIGPIPE; where it is missing, the SO_NOSIGPIPE
    // set at connect does this on platforms that have it.
    const int flags = MSG_NOSIGNAL;
#else
    const int flags = 0;
#endif
    // send may take only part of the bytes, so the rest is sent again until none remain.
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd(sock), bytes.data(), bytes.size(), flags);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw NetError(std::string("the connection broke: ") + std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::size_t netrecv(NetSocket& sock, char* buffer, std::size_t capacity, int timeoutms) {
    // The time-out lives in the socket, so that a receive costs one system call.
    if (sock.recvtimeoutms != timeoutms) {
        timeval tv{};
        // 5000 ms becomes 5 s and 0 µs; 1500 ms becomes 1 s and 500000 µs.
        tv.tv_sec = timeoutms / 1000;
        tv.tv_usec = static_cast<suseconds_t>((timeoutms % 1000) * 1000);
        if (::setsockopt(fd(sock), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
            throw NetError(std::string("cannot set a time-out on the connection: ") + std::strerror(errno));
        }
        sock.recvtimeoutms = timeoutms;
    }
    ssize_t n;
    do {
        n = ::recv(fd(sock), buffer, capacity, 0);
    } while (n < 0 && errno == EINTR);
    // When SO_RCVTIMEO expires, recv fails with EAGAIN or EWOULDBLOCK, and that becomes the 0 that
    // means the wait ran out; a 0 from recv itself is the peer closing.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (n == 0) throw NetError("the connection was closed");
    if (n < 0) throw NetError(std::string("the connection broke: ") + std::strerror(errno));
    return static_cast<std::size_t>(n);
}

void netclose(NetSocket& sock) {
    // Setting the handle to -1 makes a second close do nothing.
    if (sock.handle >= 0) ::close(fd(sock));
    sock.handle = -1;
}

}  // namespace antscan
