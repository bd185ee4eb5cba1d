// Saving the plot file on Windows: a temporary file in the target's folder, moved onto the target
// (replacing an older file) when complete.
#include <stdexcept>

#include "plotfile/savefile.h"
#include "text/win32.h"

namespace antscan {
namespace {

HANDLE handleof(const SaveFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

[[noreturn]] void fail(const std::string& what, const std::string& path, DWORD err) {
    throw std::runtime_error(what + " " + path + ": " + windowserror(err));
}

}  // namespace

SaveFile savebegin(const std::string& target, const std::string& what) {
    SaveFile file;
    file.target = target;
    file.what = what;
    const std::string stem = target + "." + std::to_string(GetCurrentProcessId());
    for (int attempt = 0;; ++attempt) {
        file.temppath = stem + (attempt ? "-" + std::to_string(attempt) : "") + ".tmp";
        // Guarded before it exists, so that the interrupt key cannot leave it behind; sharing for
        // deletion lets the interrupt handler remove it while it is open.
        guardsaved(file.temppath);
        const HANDLE h = CreateFileW(widen(file.temppath).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file.handle = reinterpret_cast<std::intptr_t>(h);
            return file;
        }
        const DWORD err = GetLastError();
        guardsaved("");
        if (err != ERROR_FILE_EXISTS || attempt >= 100) fail("cannot create " + what, target, err);
    }
}

void savewrite(SaveFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
        if (!WriteFile(handleof(file), bytes.data(), chunk, &written, nullptr) || written == 0) {
            fail("cannot write " + file.what, file.target, GetLastError());
        }
        bytes.remove_prefix(written);
    }
}

void savecommit(SaveFile& file) {
    const HANDLE h = handleof(file);
    const bool flushed = FlushFileBuffers(h) != 0;
    const DWORD err = GetLastError();
    file.handle = -1;
    CloseHandle(h);
    if (!flushed) fail("cannot write " + file.what, file.target, err);
    if (!MoveFileExW(widen(file.temppath).c_str(), widen(file.target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail("cannot save " + file.what + " under its name", file.target, GetLastError());
    }
    file.temppath.clear();
    guardsaved("");
}

void saveabandon(SaveFile& file) noexcept {
    if (file.handle != -1) {
        CloseHandle(handleof(file));
        file.handle = -1;
    }
    if (!file.temppath.empty()) DeleteFileW(widen(file.temppath).c_str());
    guardsaved("");
}

}  // namespace antscan
