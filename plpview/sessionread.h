// Reading a session file: the cuts of a plan measured in one run (written by antscan beside their
// plot files), from antscan or from anyone else.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plpview {

struct SessionCut {
    int number = 0;
    std::string kind;          // "azimuth" or "vertical"
    std::string polarisation;  // "H", "V" or empty
    std::vector<double> azimuth, elevation, angle, value;  // one entry per row, in order
    double scan() const { return angle.empty() ? 0 : angle.back(); }
    // "azimuth, elevation 30, H", "vertical, V".
    std::string label() const;
    // The cut's elevation (azimuth cuts): the mean of its measured elevations.
    double meanelevation() const;
};

struct Session {
    std::map<std::string, std::string> header;  // "# key: value" lines
    std::vector<SessionCut> cuts;
    std::optional<double> mhz() const;
};

inline constexpr const char* sessioncolumns = "cut,kind,polarisation,azimuth,elevation,angle,dbm,value";

// Parses the file's text; `filename` names the file in error messages. Throws std::runtime_error
// naming the line when it is not a session file.
Session parsesession(const std::string& text, const std::string& filename);
Session readsession(const std::string& path);

// A file is taken for a session file by its content: a column line among its first lines.
bool lookslikesession(const std::string& text);

}  // namespace plpview
