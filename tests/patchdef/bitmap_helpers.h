#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tessolan::test {

struct Rgb {
    uint8_t Red, Green, Blue;
};

// An uncompressed 24-bit bitmap file, rows stored bottom-up and padded to 4 bytes. pixel gets the
// row counted from the top of the picture and the column. A negative height gives a header with
// that height and |height| rows.
std::string MakeBitmap(int32_t width, int32_t height, const std::function<Rgb(int row, int col)>& pixel);

// A bitmap of one colour.
std::string MakeBitmap(int32_t width, int32_t height, Rgb colour);

// The fields that tell one kind of bitmap from another. HeaderSize is that of the info header: 40
// for BITMAPINFOHEADER, 108 for V4, 124 for V5.
struct BitmapFormat {
    uint16_t BitCount = 24;
    uint32_t Compression = 0;
    uint32_t HeaderSize = 40;
};

// A bitmap of one colour in the given format, laid out as image editors save it: a palette of
// 2^BitCount entries after the header for 8 bits and fewer (the colour is entry 0, every pixel
// index 0), 4 bytes per pixel with the colour and 0xFF for alpha at 32 bits, rows of
// BitCount x width bits padded to 4 bytes. The compression field is only set, never applied.
std::string MakeBitmap(int32_t width, int32_t height, Rgb colour, const BitmapFormat& format);

}  // namespace tessolan::test
