#include "plpview/plpfile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace plpview {

std::string readinput(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    // A file of known size is read in one piece (a NEC model runs to megabytes); the rest, or a
    // pipe, as it comes.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    std::string text(error ? 0 : static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += rest.str();
    }
    return text;
}

PlotFile readplotfile(const std::string& path) { return parseplotfile(readinput(path), path); }

}  // namespace plpview
