// Reading a session file: the cuts of a plan measured in one run (written by antscan beside their
// plot files), from antscan or from anyone else.
#pragma once

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plpview {

struct SessionCut {
    int number = 0;
    std::string kind;          // "azimuth" or "vertical"
    std::string polarisation;  // "H", "V" or empty
    // One entry per row, in order. The rotator's azimuth and elevation are NaN where the row leaves
    // them empty (a cut measured without a rotator), and dbm where it gives no level.
    std::vector<double> azimuth, elevation, angle, value, dbm;
    double scan() const { return angle.empty() ? 0 : angle.back(); }
    // "azimuth, elevation 30, H", "vertical, V".
    std::string label() const;
    // The cut's elevation (azimuth cuts): the mean of its measured elevations, 0 where none was.
    double meanelevation() const;
    bool elevationmeasured() const;
    // Whether its rows give the rotator's azimuth (every row does, or none).
    bool azimuthmeasured() const { return !azimuth.empty() && !std::isnan(azimuth.front()); }
    // The value at an angle, linear between the readings; nothing outside the cut.
    std::optional<double> valueat(double at) const;
    // "cut 3 (azimuth, elevation 30, H)", for messages.
    std::string name() const;
};

struct Session {
    std::string file;                           // the file it was read from, for messages
    std::map<std::string, std::string> header;  // "# key: value" lines; an empty value is left out
    std::vector<SessionCut> cuts;
    std::optional<double> mhz() const;
    // START, the rotator's azimuth where the azimuth cuts' angle 0 lies and the vertical cut
    // stands: the header's "start", else found from the first azimuth cut whose rows give the
    // rotator's azimuth; nothing without either.
    std::optional<double> start() const;
    // The polarisations of the cuts in the order they come ("H", "V", or "" where the plan names none).
    std::vector<std::string> polarisations() const;
};

// Where a vertical cut's readings lie in the vertical plane through the boresight, in degrees
// downwards from the horizon in front (90 straight down, 180 the horizon behind, 270 straight up),
// growing from its first reading and unwrapped past 360. A whole (360-degree) vertical cut is in that
// convention already, and so is one whose rows give no azimuth or elevation; a 180-degree one
// (older sessions, or rotators that cannot reach START + 180) is placed by its measured azimuth a
// (from START) and elevation e: the source lies at (cos e cos a, sin a, -sin e cos a), at
// atan2(sin e cos a, cos e cos a) downwards.
std::vector<double> verticalangles(const Session& session, const SessionCut& cut);

// Parses the file's text, read leniently (plotfile/sessionfile.h); `filename` names the file in error
// messages. Throws std::runtime_error
// naming the line when it is not a session file: a column missing from the column line, a row cut
// short (the last line without its line end), a cut that ends before its scan angle (the header's
// "angles", per kind, "azimuth 360, vertical 360"; a bare number is the azimuth cuts', older
// sessions' vertical cuts 180; without it 180 or 360). A row's azimuth and elevation may both be
// empty (a cut measured without a rotator), and so may its dbm.
Session parsesession(const std::string& text, const std::string& filename);
Session readsession(const std::string& path);

// A file is taken for a session file by its content: a first line of the header ("# ") or the
// column line (one of its cells "cut").
bool lookslikesession(const std::string& text);

}  // namespace plpview
