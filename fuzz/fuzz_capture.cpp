// Trace capture on an arbitrary reply stream, through the link's own line framing, then scaling
// and the plot file's number text. The first two bytes choose the point count and NORM, and
// whether the analyser is one that ends its replies with its prompt.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "numbers/readreal.h"
#include "analyser/trace.h"
#include "fuzz/serial_playback.h"
#include "numbers/formatreal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The count message is not what is being tested.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::int64_t Npoints = data[0] % 48;
    const bool prompting = (data[0] & 0x80) != 0;
    const std::int64_t Nlevel = data[1] < 128 ? 99 : static_cast<std::int64_t>(data[1]) - 200;
    const std::size_t piece = 1 + data[2] % 64;
    antscan::playback(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3), piece);

    antscan::Link link = antscan::openlink("fuzz");
    link.prompts = prompting;
    try {
        const auto valLin = antscan::capturetrace(link, Npoints, std::chrono::seconds(0));
        if (!prompting && static_cast<std::int64_t>(valLin.size()) != Npoints) __builtin_trap();
        if (prompting && valLin.empty()) __builtin_trap();
        const auto valNorm = antscan::normalisetrace(valLin, Nlevel);
        for (const double v : valNorm) {
            if (!std::isfinite(v) || v < 0) __builtin_trap();  // an infinite reading is reported, never scaled
            const std::optional<double> back = antscan::readreal(antscan::formatreal(v));
            if (!back || *back != v) __builtin_trap();
        }
    } catch (const std::runtime_error&) {
        // A stream that falls silent too soon, or readings that cannot be scaled: reported, not a fault.
    }
    antscan::closelink(link);
    return 0;
}
