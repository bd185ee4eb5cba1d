/*
 * Holds the single process-wide guard callback; it is atomic so that a guard set once at start is
 * seen from any thread.
 */
#include <atomic>

#include "plotfile/savefile.h"

namespace antscan {
namespace {

std::atomic<SaveGuard> guard{nullptr};

}  // namespace

void setsaveguard(SaveGuard g) { guard.store(g); }

void guardsaved(const std::string& path) {
    if (const SaveGuard g = guard.load()) g(path);
}

}  // namespace antscan
