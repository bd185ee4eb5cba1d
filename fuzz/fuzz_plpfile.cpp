// The .PLP reader on files from other people and other programs: no crash, no sanitizer report.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "plpview/pattern.h"
#include "plpview/plpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const plpview::PlotFile plot = plpview::parseplotfile(text, "fuzz.PLP");
        plpview::analyse(plot.readings, plot.scan);
    } catch (const std::runtime_error&) {
        // Not in the layout, or nothing to measure: reported, not a fault.
    }
    return 0;
}
