// Saving the plot file on POSIX systems: a temporary file in the target's folder, renamed on completion.
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "plotfile/savefile.h"

namespace antscan {
namespace {

// Message form: what, the path, then the system's text for err.
[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(err));
}

int fd(const SaveFile& file) { return static_cast<int>(file.handle); }

}  // namespace

SaveFile savebegin(const std::string& target, const std::string& what) {
    SaveFile file;
    file.target = target;
    file.what = what;
    // The process id keeps the names of different processes apart; a -1, -2 ... suffix is added
    // when a name already exists.
    const std::string stem = target + "." + std::to_string(::getpid());
    // The interrupt key must find the new file already guarded, so hold it off meanwhile.
    sigset_t stop, old;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    for (int attempt = 0;; ++attempt) {
        file.temppath = stem + (attempt ? "-" + std::to_string(attempt) : "") + ".tmp";
        ::sigprocmask(SIG_BLOCK, &stop, &old);
        // O_EXCL makes an existing name fail with EEXIST instead of opening it; the umask trims
        // 0666.
        const int f = ::open(file.temppath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Kept at once, since guardsaved and sigprocmask may change errno.
        const int err = errno;
        if (f >= 0) guardsaved(file.temppath);
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        if (f >= 0) {
            file.handle = f;
            return file;
        }
        // Only a name clash is retried. Any other error throws, and so does a clash on attempt 100
        // (suffix -100).
        if (err != EEXIST || attempt >= 100) fail("cannot create " + what, target, err);
    }
}

void savewrite(SaveFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd(file), bytes.data(), bytes.size());
        if (n < 0) {
            // A write cut off by a signal is retried; a short write only shrinks bytes and loops.
            if (errno == EINTR) continue;
            fail("cannot write " + file.what, file.target, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void savecommit(SaveFile& file) {
    // EINVAL means the descriptor does not support syncing, which is not counted as failure.
    if (::fsync(fd(file)) != 0 && errno != EINVAL) fail("cannot write " + file.what, file.target, errno);
    const int f = fd(file);
    // Cleared before close, so a later saveabandon never closes the descriptor again, even when
    // close fails.
    file.handle = -1;
    if (::close(f) != 0) fail("cannot write " + file.what, file.target, errno);
    if (::rename(file.temppath.c_str(), file.target.c_str()) != 0) {
        fail("cannot save " + file.what + " under its name", file.target, errno);
    }
    // Cleared once renamed, so a later saveabandon unlinks nothing.
    file.temppath.clear();
    guardsaved("");
}

void saveabandon(SaveFile& file) noexcept {
    if (file.handle >= 0) {
        ::close(fd(file));
        file.handle = -1;
    }
    if (!file.temppath.empty()) ::unlink(file.temppath.c_str());
    guardsaved("");
}

}  // namespace antscan
