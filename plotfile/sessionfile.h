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
};

struct SessionRow {
    int cut = 0;                 // from 1
    std::string kind;            // "azimuth" or "vertical"
    char polarisation = 0;       // 'H', 'V', or 0 where the plan names none
    double azimuth = 0, elevation = 0;  // where the rotator stood for this value (measured)
    double angle = 0;            // the plot file's angle
    std::optional<double> dbm;   // the level behind the value; none for the infinity mark
    double value = 0;            // as written to the plot file
};

inline constexpr const char* sessioncolumns = "cut,kind,polarisation,azimuth,elevation,angle,dbm,value";

// The file's text, lines ended by CR LF like the plot files'.
std::string sessiontext(const SessionHeader& header, const std::vector<SessionRow>& rows);

// The session file's name beside the plot files: PATH + name + "-session.csv".
std::string sessionfilename(const std::string& path, const std::string& testname);

}  // namespace antscan
