// How the readings of a sweep failed: they did not all come, or could not be put on a scale. Each
// failure carries its facts; what the operator is told of the cut it spoils is the run's to say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace antscan {

struct CaptureFailure : std::runtime_error {
    enum class Kind {
        silent,    // the analyser fell silent after `got` of `wanted` readings
        infinite,  // reading `got` + 1 was the analyser's infinity mark
        empty,     // the reply ended at the prompt with no reading in it
    };
    Kind kind;
    std::string port;
    std::size_t got = 0, wanted = 0;

    CaptureFailure(Kind k, const std::string& portname, std::size_t gotten, std::size_t asked);
};

struct ScaleFailure : std::runtime_error {
    enum class Kind {
        tooweak,    // the strongest reading converts to 0 mV
        reference,  // the NORM reference level converts to no usable voltage
        toostrong,  // a reading scales beyond the largest number
    };
    Kind kind;
    std::int64_t Nlevel = 0;
    bool infinite = false;  // the reference converts to an infinite voltage (else to zero)

    ScaleFailure(Kind k, std::int64_t level, bool infinitevoltage = false);
};

}  // namespace antscan
