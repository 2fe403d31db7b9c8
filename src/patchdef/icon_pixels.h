#pragma once

#include <cstdint>
#include <string>

// The 3-byte icon pixel form of the firmware: read as one 24-bit number (first byte most significant),
// the upper six bits of red, green and blue fill bits 23..18, 17..12 and 11..6; bits 5..0 are zero.
namespace tessolan {

// The six upper-case hex digits of one pixel; the two lowest bits of each channel are dropped.
std::string EncodeIconPixel(uint8_t red, uint8_t green, uint8_t blue);

struct IconRgb {
    uint8_t Red;
    uint8_t Green;
    uint8_t Blue;
    friend bool operator==(const IconRgb&, const IconRgb&) = default;
};

// Unpacks the three bytes of one icon pixel; each channel comes back as value * 4 (252 is brightest).
IconRgb DecodeIconPixel(uint8_t b1, uint8_t b2, uint8_t b3);

}  // namespace tessolan
