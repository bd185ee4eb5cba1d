/*
 * Saves whole files through the savefile steps and finds places for recovery files. savewhole
 * calls savebegin, savewrite and savecommit in that order; on any failure it abandons the
 * temporary file and rethrows. saverecovery splits the target into a stem and an extension, then
 * tries beside the target, the current folder and the system's temporary folder in turn, each
 * under the first free -recovered name. Any failure there becomes an empty result.
 */
#include "plotfile/recovery.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "plotfile/savefile.h"

namespace antscan {
namespace {

// Paths are UTF-8 bytes; building the path from a u8string makes filesystem read them as UTF-8,
// and the error_code form turns a failure into false rather than a throw.
bool exists(const std::string& utf8) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())), ec);
}

// The first of stem-recovered.PLP, stem-recovered-2.PLP ... (with the target's own extension) that
// is not taken.
std::string freename(const std::string& stem, const std::string& extension) {
    for (int n = 1;; ++n) {
        const std::string name = stem + "-recovered" + (n > 1 ? "-" + std::to_string(n) : "") + extension;
        // At n 1000 that name is returned whether or not it exists, so the loop always ends.
        if (!exists(name) || n >= 1000) return name;
    }
}

// Turns savewhole's throw into false, so that saverecovery moves on to the next place.
bool save(const std::string& path, const std::string& bytes) {
    try {
        savewhole(path, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void savewhole(const std::string& path, const std::string& bytes, const std::string& what) {
    SaveFile file;
    try {
        file = savebegin(path, what);
        savewrite(file, bytes);
        savecommit(file);
    } catch (...) {
        saveabandon(file);
        throw;
    }
}

std::string saverecovery(const std::string& target, const std::string& bytes) {
    try {
        std::string stem = target, extension = ".PLP";
        const std::size_t dot = stem.find_last_of('.');
        // A dot is an extension only after the last slash or backslash: "v1.5/yagi" keeps stem
        // "v1.5/yagi" with ".PLP", while "plots/yagi-session.csv" gives stem "plots/yagi-session"
        // and ".csv".
        if (dot != std::string::npos && (stem.find_last_of("/\\") == std::string::npos || dot > stem.find_last_of("/\\"))) {
            extension = stem.substr(dot);
            stem.resize(dot);
        }
        const std::size_t slash = stem.find_last_of("/\\");
        std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
        // A target such as ".PLP" leaves an empty stem and base, so a fixed name stands in.
        if (base.empty()) base = "antscan";
        std::string temp;
        std::error_code ec;
        const std::u8string tempdir = std::filesystem::temp_directory_path(ec).u8string();
        if (!ec) temp = std::string(tempdir.begin(), tempdir.end());
        if (!temp.empty() && temp.back() != '/' && temp.back() != '\\') temp += '/';
        // Places in order: beside the target, the bare name in the current folder, then the
        // temporary folder, which is skipped when its path could not be found.
        for (const std::string& where : {stem, base, temp.empty() ? std::string() : temp + base}) {
            if (where.empty()) continue;
            const std::string path = freename(where, extension);
            if (save(path, bytes)) return path;
        }
    } catch (const std::exception&) {
        // Nowhere left to try.
    }
    return {};
}

}  // namespace antscan
