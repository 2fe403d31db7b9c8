/*
 * Converts one icon pixel between 8-bit colour channels and its packed form; a round trip clears
 * the two low bits of each channel.
 */
#include "patchdef/icon_pixels.h"

#include "patchdef/icon_pixel_text.h"

namespace tessolan {

std::string EncodeIconPixel(uint8_t red, uint8_t green, uint8_t blue) {
    std::string text(6, '0');
    WriteIconPixelDigits(red, green, blue, text.data());
    return text;
}

IconRgb DecodeIconPixel(uint8_t b1, uint8_t b2, uint8_t b3) {
    // Bytes FC 00 00 give red 63 * 4 = 252.
    const uint32_t packed = (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | b3;
    return {static_cast<uint8_t>(((packed >> 18) & 0x3F) * 4), static_cast<uint8_t>(((packed >> 12) & 0x3F) * 4),
            static_cast<uint8_t>(((packed >> 6) & 0x3F) * 4)};
}

}  // namespace tessolan
