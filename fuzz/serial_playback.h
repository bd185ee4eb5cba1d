// For fuzzing: the bytes the next reads of any serial port return.
#pragma once

#include <cstddef>
#include <string_view>

namespace antscan {

void playback(std::string_view bytes, std::size_t piecesize);

}  // namespace antscan
