// The session file: every cut of a plan of cuts in one CSV, which plpview and other tools read.
// Header lines "# key: value", then the column line and one row per value of each cut's plot file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plotfile/filenames.h"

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

// The columns, in the order antscan writes them.
enum class SessionColumn { cut, kind, polarisation, azimuth, elevation, angle, dbm, value };
inline constexpr std::size_t sessioncolumncount = 8;
inline constexpr const char* sessioncolumns = "cut,kind,polarisation,azimuth,elevation,angle,dbm,value";

// The file's text, lines ended by CR LF like the plot files'.
std::string sessiontext(const SessionHeader& header, const std::vector<SessionRow>& rows);

// How a session file is read: strictly, as antscan writes it (resuming a session of its own), or
// leniently, as anyone may have written or edited it (plpview).
enum class SessionReading {
    // Lines ended by CR LF, in the system's encoding; "# key: value" header lines, the column line as
    // written, every row of 8 cells.
    strict,
    // Lines ended by LF or CR LF, as UTF-8, none longer than 4096 bytes; blank lines skipped; header
    // lines with an empty value or without ": " left out; the columns in any order, with others
    // beside them, found by their names on the column line; the last row with its line end.
    lenient,
};

// A row read back: its cells by column, as written.
struct SessionTableRow {
    std::array<std::string, sessioncolumncount> cells;
    int line = 0;  // its line in the file, from 1
    const std::string& operator[](SessionColumn c) const { return cells[static_cast<std::size_t>(c)]; }
};

// A session file read back: its header lines by key, in their order, and its rows.
struct SessionFile {
    std::vector<std::pair<std::string, std::string>> header;
    std::vector<SessionTableRow> rows;
    const std::string* value(const std::string& key) const;
};

// Reads the text of a session file (`name` names the file); throws a one-sentence error naming the
// line that cannot be read that way.
SessionFile readsessiontable(const std::string& text, const std::string& name, SessionReading reading);

// Reads the text of a session file as antscan writes it (SessionReading::strict).
SessionFile parsesessionfile(const std::string& text, const std::string& name);

}  // namespace antscan
