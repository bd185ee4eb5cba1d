// The settings file: everything about a scan that stays the same from one antenna to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/readreal.h"

namespace antscan {

inline constexpr const char* settingsfilename = "Skellarith.config";

// The rotator under the program's control: present when the settings file has a [ROTATOR] section.
struct RotatorSettings {
    std::string host, port;  // where rotctld listens (ROTCTLD = host:port)
    double start = 0;        // START: the azimuth where the scan begins, in degrees
    double angle = 0;        // ANGLES read as degrees: the scan turns clockwise through them
    std::int64_t seconds = 0;  // TROT read as whole seconds
    // A plan of several cuts (each optional; none given: one cut, as always).
    std::string polarisations;        // POLARISATIONS: "H", "V", "HV" or "VH"
    std::vector<double> elevations;   // ELEVATIONS: the elevations of the azimuth cuts
    bool vertical = false;            // VERTICAL = True: the vertical plane, the elevation turning
                                      // at START and at START + 180
    std::int64_t verticalseconds = 0; // TROT_VERTICAL: each vertical sweep's time (TROT when left out)
    std::string verticaltrot;         // the same as the text sent to the analyser
    bool planned() const { return !polarisations.empty() || !elevations.empty() || vertical; }
};

struct ScanSettings {
    std::string TSAPORT;  // serial port name, handed unchanged to the link
    bool ultra = false;   // ULTRA = True (exactly) marks the Ultra model
    std::int64_t Npoints = 0;
    std::int64_t Nlevel = 0;  // 99 means: normalise to the strongest reading
    std::string Ang;          // scan angle text; exactly "180" marks a 180-degree plot
    std::string Trot;         // scan time in whole seconds, as the text sent to the analyser
    std::int64_t trotseconds = 0;  // the same, read as whole seconds
    std::string Mycall;
    std::string Path;  // prefix glued in front of the plot file name
    // NOISEFLOOR = True in [TSA]: after the last scan the range's noise floor is measured with the
    // source switched off, and recorded in the session file (which a single cut then writes too).
    bool noisefloor = false;
    std::optional<RotatorSettings> rotator;
};

// Parses the text of a settings file; `filename` only names the file in error messages.
// Throws std::runtime_error with a one-sentence message on any fault.
ScanSettings parsesettings(std::string_view text, const std::string& filename);

// Reads and parses the named file. Throws, saying where the settings are looked for and where the
// installed sample is, when the file is not there.
ScanSettings readsettings(const std::string& filename);


}  // namespace antscan
