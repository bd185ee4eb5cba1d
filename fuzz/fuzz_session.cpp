// The session file reader, and the view of a session, on arbitrary text: no crash, no sanitizer
// report, bounded memory on a huge or endless line.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "plpview/sessionread.h"
#include "plpview/sessionview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const plpview::Session s = plpview::parsesession(text, "fuzz.csv");
        const plpview::SessionView view = plpview::viewsession(s, size % 2 == 0);
        plpview::sessionlines(view);
    } catch (const std::runtime_error&) {
        // Not a session file, or nothing to measure: reported, not a fault.
    }
    return 0;
}
