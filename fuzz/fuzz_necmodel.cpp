// The NEC model readers on arbitrary text: nec2c's output and xnec2c's CSV, and reading a cut
// along the model. No crash, no sanitizer report, bounded memory on a huge or endless line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "plpview/necmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const plpview::Model m = plpview::parsemodel(text, "fuzz", data[0] < 128 ? std::optional<double>() : 433.92);
        if (m.points.size() < 2) __builtin_trap();
        for (double phi = 0; phi <= 360; phi += 7.5) {
            const std::optional<double> g = plpview::modelgain(m, plpview::Component::horizontal, 90, phi);
            if (g && std::isnan(*g)) __builtin_trap();
            // The field anywhere, in the source's polarisation.
            if (const std::optional<plpview::Field> e = plpview::modelfield(m, phi / 2, phi)) {
                if (std::isnan(plpview::gainof(*e, {0, 0.6, 0.8}))) __builtin_trap();
            }
        }
    } catch (const std::runtime_error&) {
        // A file that is no model is reported, not a fault.
    }
    return 0;
}
