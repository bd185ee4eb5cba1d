// readreal on arbitrary text; whatever reads must print with formatreal and read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/readreal.h"
#include "numbers/formatreal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> value = antscan::readreal(text);
    if (!value || !std::isfinite(*value)) return 0;
    const std::string printed = antscan::formatreal(*value);
    const std::optional<double> back = antscan::readreal(printed);
    if (!back || *back != *value) __builtin_trap();
    return 0;
}
