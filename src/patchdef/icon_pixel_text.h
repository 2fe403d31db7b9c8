#pragma once

#include <cstdint>

namespace tessolan {

// Writes the six upper-case hex digits of one icon pixel at out, without allocating; the bitmap
// import calls it for every pixel.
inline void WriteIconPixelDigits(uint8_t red, uint8_t green, uint8_t blue, char* out) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const uint32_t packed = (uint32_t{red} >> 2) << 18 | (uint32_t{green} >> 2) << 12 | (uint32_t{blue} >> 2) << 6;
    for (int i = 5; i >= 0; --i) {
        out[i] = kDigits[(packed >> (4 * (5 - i))) & 0xF];
    }
}

}  // namespace tessolan
