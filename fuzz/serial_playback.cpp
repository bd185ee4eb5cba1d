// A serial port that plays back bytes given to it, in pieces of a chosen size, then stays silent.
#include "fuzz/serial_playback.h"

#include <algorithm>
#include <cstring>

#include "analyser/serial.h"

namespace antscan {
namespace {

std::string_view playing;
std::size_t piece = 1;

}  // namespace

void playback(std::string_view bytes, std::size_t piecesize) {
    playing = bytes;
    piece = std::max<std::size_t>(piecesize, 1);
}

SerialPort serialopen(const std::string& name) {
    SerialPort port;
    port.name = name;
    port.handle = 0;
    return port;
}

void serialwrite(SerialPort&, const char*, std::size_t) {}

std::size_t serialread(SerialPort&, char* buffer, std::size_t capacity, int) {
    const std::size_t n = std::min({capacity, piece, playing.size()});
    std::memcpy(buffer, playing.data(), n);
    playing.remove_prefix(n);
    return n;
}

void serialdrain(SerialPort&) {}

void serialclose(SerialPort& port) { port.handle = -1; }

}  // namespace antscan
