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

}  // namespace tessolan::test
