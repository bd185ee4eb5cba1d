// Serial port on Linux, macOS and other POSIX systems.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/select.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "analyser/serial.h"

namespace antscan {
namespace {

// Every failure after the port is open goes through here, so the caller always gets one form of
// message telling the operator to check the cable.
[[noreturn]] void gone(const SerialPort& port, const std::string& what) {
    throw std::runtime_error("the analyser on port " + port.name + " is no longer reachable (" + what +
                             "); check its cable and start the run again");
}

// handle stores the descriptor widened to intptr_t; this narrows it back to an int.
int fd(const SerialPort& port) { return static_cast<int>(port.handle); }

}  // namespace

SerialPort serialopen(const std::string& name) {
    SerialPort port;
    port.name = name;
    // O_NONBLOCK so that opening does not wait for a carrier; cleared again below.
    const int f = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) {
        const int err = errno;
        if (err == ENOENT) throw std::runtime_error("cannot open port " + name + ": it does not exist");
        if (err == EACCES) {
            throw std::runtime_error("cannot open port " + name +
                                     ": permission denied (on Linux, add yourself to the dialout group with "
                                     "\"sudo usermod -aG dialout $USER\", then log out and in again)");
        }
        throw std::runtime_error("cannot open port " + name + ": " + std::strerror(err));
    }
    // Once the descriptor exists, each later failure closes it before throwing, so a failed open
    // does not keep the port.
    auto failopen = [&](const std::string& why) {
        ::close(f);
        throw std::runtime_error("cannot open port " + name + ": " + why);
    };
    // flock is advisory: it stops only other programs that also take the lock. LOCK_NB makes a
    // lock held elsewhere fail at once instead of waiting.
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) failopen("it is in use by another program");
        failopen(std::string("cannot lock it: ") + std::strerror(errno));
    }
    // A regular file or a pipe would open and lock without complaint but has no line settings, so
    // it is refused here.
    if (!::isatty(f)) failopen("it is not a serial port");
    // Keep other programs from opening the port while we hold it.
    ::ioctl(f, TIOCEXCL);

    termios tio{};
    if (::tcgetattr(f, &tio) != 0) failopen(std::string("cannot read its line settings: ") + std::strerror(errno));
    ::cfmakeraw(&tio);
    // Beyond cfmakeraw, the character size, parity, two-stop-bit and RTS/CTS bits are cleared so
    // that CS8 below gives 8N1 with no hardware flow control. CLOCAL makes the line ignore modem
    // status.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // Software flow control is off, so XON and XOFF bytes in the data pass through as data.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at zero, read returns at once with whatever is there; serialread does
    // its waiting with select.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(f, TCSANOW, &tio) != 0) failopen(std::string("cannot set 9600 8N1: ") + std::strerror(errno));

    // O_NONBLOCK is cleared only after setup. Reads then block, but serialread reads only after
    // select has reported the port readable.
    const int flags = ::fcntl(f, F_GETFL);
    if (flags < 0 || ::fcntl(f, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        failopen(std::string("cannot set blocking mode: ") + std::strerror(errno));
    }
    port.handle = f;
    return port;
}

void serialwrite(SerialPort& port, const char* data, std::size_t size) {
    // write may take fewer bytes than asked, so the loop advances by n until all are written;
    // EINTR retries the same bytes.
    while (size > 0) {
        const ssize_t n = ::write(fd(port), data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            gone(port, std::string("write failed: ") + std::strerror(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t serialread(SerialPort& port, char* buffer, std::size_t capacity, int timeoutms) {
    // select() rather than poll(): macOS's poll() does not serve devices, and select() serves on
    // every POSIX system, so the path taken there is the one taken here.
    if (fd(port) >= FD_SETSIZE) gone(port, "its descriptor is beyond what select() can wait on");
    // The deadline is fixed once, so a retry after EINTR waits only the time left rather than the
    // full time-out again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        timeval tv{};
        // With 1500000 µs left, tv becomes 1 s and 500000 µs. Once the deadline has passed, tv
        // stays zero and select only polls; a timeoutms of 0 behaves the same way.
        if (left.count() > 0) {
            tv.tv_sec = static_cast<time_t>(left.count() / 1000000);
            tv.tv_usec = static_cast<suseconds_t>(left.count() % 1000000);
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd(port), &readable);
        const int ready = ::select(fd(port) + 1, &readable, nullptr, nullptr, &tv);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) gone(port, std::string("waiting for it failed: ") + std::strerror(errno));
        // The time ran out with no byte, and 0 tells the caller that nothing came.
        if (ready == 0) return 0;
        break;
    }
    ssize_t n;
    do {
        // One read takes whatever is waiting, up to capacity; with VMIN and VTIME at zero it does
        // not wait for more.
        n = ::read(fd(port), buffer, capacity);
    } while (n < 0 && errno == EINTR);
    // A tty read fails with EIO once the device has been removed, so this case gets the hang-up
    // message.
    if (n < 0 && errno == EIO) gone(port, "the line hung up");
    if (n < 0) gone(port, std::string("read failed: ") + std::strerror(errno));
    // Readable yet nothing to read: the device has hung up.
    if (n == 0) gone(port, "the line hung up");
    return static_cast<std::size_t>(n);
}

void serialdrain(SerialPort& port) {
    // tcdrain blocks until all output has been sent; only an interrupted wait is retried.
    while (::tcdrain(fd(port)) != 0) {
        if (errno != EINTR) gone(port, std::string("drain failed: ") + std::strerror(errno));
    }
}

void serialclose(SerialPort& port) {
    // A handle of -1 means closed or never opened, so a second call does nothing.
    if (port.handle >= 0) {
        ::close(fd(port));
        port.handle = -1;
    }
}

}  // namespace antscan
