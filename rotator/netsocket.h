// A TCP connection, reduced to what the rotator link needs. One implementation per platform:
// socket_posix.cpp and socket_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace antscan {

// A connection that could not be made, or that broke.
struct NetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct NetSocket {
    std::intptr_t handle = -1;  // socket descriptor or SOCKET
    int recvtimeoutms = -1;     // the receive time-out the socket is set to, where the platform keeps one
};

// Connects to the host and port within `timeoutms`. Throws NetError saying why not.
NetSocket netconnect(const std::string& host, const std::string& port, int timeoutms);

// Sends every byte; throws NetError when the connection has broken.
void netsend(NetSocket& sock, std::string_view bytes);

// Waits at most `timeoutms` for bytes, then returns what has come (up to `capacity`); 0 when the
// wait ran out. Throws NetError when the peer has closed the connection or it has broken.
std::size_t netrecv(NetSocket& sock, char* buffer, std::size_t capacity, int timeoutms);

void netclose(NetSocket& sock);

}  // namespace antscan
