// The session file: every cut of a plan of cuts in one CSV, which plpview and other tools read.
// Header lines "# key: value", then the column line and one row per value of each cut's plot file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace antscan {

struct SessionHeader {
    std::string frequency;  // MHz, as sent to the analyser
    std::string date, mycall, antenna, elements, angles, trot, norm;
    std::string analyser;   // the model
    std::string rotator;    // its identity, as rotctld gives it
    std::string start;      // START, the azimuth cuts' angle 0 and where the vertical plane stands
    // Written only when there is something to say:
    std::string noise;      // the range's noise floor in dBm, measured with the source switched off
    std::string plan;       // the settings that make the plan, so that a session can be resumed
    std::string cuts;       // the plan's cuts in their order: "1 elevation 0, H; 2 vertical, H"
    std::string measured;   // when each part of a resumed session was measured
};

struct SessionRow {
    int cut = 0;                 // from 1
    std::string kind;            // "azimuth" or "vertical"
    char polarisation = 0;       // 'H', 'V', or 0 where the plan names none
    // Where the rotator stood for this value (measured); none without a rotator.
    std::optional<double> azimuth, elevation;
    double angle = 0;            // the plot file's angle
    std::optional<double> dbm;   // the level behind the value; none for the infinity mark
    double value = 0;            // as written to the plot file
};

inline constexpr const char* sessioncolumns = "cut,kind,polarisation,azimuth,elevation,angle,dbm,value";

// The file's text, lines ended by CR LF like the plot files'.
std::string sessiontext(const SessionHeader& header, const std::vector<SessionRow>& rows);

// A session file read back: its header lines by key and its rows, the cells as written.
struct SessionFile {
    std::vector<std::pair<std::string, std::string>> header;
    std::vector<std::vector<std::string>> rows;  // in the order of sessioncolumns
    const std::string* value(const std::string& key) const;
};

// Reads the text of a session file as it is written; throws a one-sentence error naming the line
// that is not (`name` names the file).
SessionFile parsesessionfile(const std::string& text, const std::string& name);

// The session file's name beside the plot files: PATH + name + "-session.csv".
std::string sessionfilename(const std::string& path, const std::string& testname);

}  // namespace antscan
