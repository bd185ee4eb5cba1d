// A recovery plot file: where the readings of a scan go when their plot file cannot be written
// (a full disk, a folder gone, the console input ended at the antenna's questions).
#pragma once

#include <string>

namespace antscan {

// Saves the text of a plot file (or a session file) meant for `target` where a file can still be
// written: beside the target as <name>-recovered.PLP (with the target's own extension:
// <name>-recovered.csv), else in the current folder, else in the system's temporary folder; never
// over an existing file. Returns the path it was saved under, or empty when it could
// be saved nowhere. Never throws.
std::string saverecovery(const std::string& target, const std::string& bytes);

// Saves the bytes as the whole file at `path` (UTF-8): written beside it, then renamed onto it, so
// that the file is never seen half written. Throws naming the file when it cannot be saved.
void savewhole(const std::string& path, const std::string& bytes, const std::string& what = "the plot file");

}  // namespace antscan
