// Saving a file so that it appears under its name only when complete. One implementation per
// platform: savefile_posix.cpp and savefile_win32.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace antscan {

struct SaveFile {
    std::intptr_t handle = -1;
    std::string target;    // the name the file gets when complete (UTF-8)
    std::string temppath;  // where it is written until then, in the same folder
    std::string what;      // what the file is, for messages: "the plot file"
};

// What keeps a temporary file from outliving the program when it is interrupted: told the file's
// path as soon as it exists (the interrupt key held off in between where the system allows) and ""
// once it is gone or has its name. The program sets it once at its start, before any file is saved;
// without it nothing is told.
using SaveGuard = void (*)(const std::string& path);
void setsaveguard(SaveGuard guard);
// Tells the guard, if one is set (for the platform files).
void guardsaved(const std::string& path);

// Creates the temporary file beside `target`. Throws naming the file (`what` it is, and its name)
// when it cannot be created.
SaveFile savebegin(const std::string& target, const std::string& what = "the plot file");
// Writes bytes to the temporary file; throws on failure (a full disk, a size limit).
void savewrite(SaveFile& file, std::string_view bytes);
// Makes the data durable and renames the temporary file onto the target, replacing any older one.
void savecommit(SaveFile& file);
// Closes and removes the temporary file; the target is untouched. Never throws.
void saveabandon(SaveFile& file) noexcept;

}  // namespace antscan
