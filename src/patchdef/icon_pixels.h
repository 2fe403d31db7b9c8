#pragma once

#include <cstdint>
#include <string>

// The 3-byte icon pixel form: three 6-bit channels packed as r<<18 | g<<12 | b<<6 over 24 bits,
// written as 6 upper-case hex digits in embedded icon data.
namespace tessolan {

// Packs 8-bit channels (each divided by 4) into the 6 hex digit text of one icon pixel.
std::string EncodeIconPixel(uint8_t red, uint8_t green, uint8_t blue);

struct IconRgb {
    uint8_t Red;
    uint8_t Green;
    uint8_t Blue;
};

// Unpacks the three bytes of one icon pixel; each channel comes back as value * 4 (252 is brightest).
IconRgb DecodeIconPixel(uint8_t b1, uint8_t b2, uint8_t b3);

}  // namespace tessolan
