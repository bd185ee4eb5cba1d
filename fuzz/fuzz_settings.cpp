// The settings parser on arbitrary text: a filled record or a one-sentence error, nothing else.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "run/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const antscan::ScanSettings s = antscan::parsesettings(text, "Skellarith.config");
        // Every text field came from the input.
        if (s.TSAPORT.size() > size || s.Path.size() > size) __builtin_trap();
    } catch (const std::runtime_error& e) {
        if (std::string_view(e.what()).find("Skellarith.config") != 0) __builtin_trap();
    }
    return 0;
}
