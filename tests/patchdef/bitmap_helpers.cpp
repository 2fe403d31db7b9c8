#include "bitmap_helpers.h"

#include <cstdlib>

namespace tessolan::test {

namespace {

void PutLe32(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MakeBitmap(int32_t width, int32_t height, const std::function<Rgb(int row, int col)>& pixel) {
    const int rows = std::abs(height);
    const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
    std::string bytes(54 + stride * static_cast<std::size_t>(rows), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe32(bytes, 2, static_cast<uint32_t>(bytes.size()));
    PutLe32(bytes, 10, 54);
    PutLe32(bytes, 14, 40);
    PutLe32(bytes, 18, static_cast<uint32_t>(width));
    PutLe32(bytes, 22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int stored = 0; stored < rows; ++stored) {
        const int top = height > 0 ? rows - 1 - stored : stored;
        for (int c = 0; c < width; ++c) {
            const Rgb p = pixel(top, c);
            const std::size_t at = 54 + stride * static_cast<std::size_t>(stored) + 3 * static_cast<std::size_t>(c);
            bytes[at] = static_cast<char>(p.Blue);
            bytes[at + 1] = static_cast<char>(p.Green);
            bytes[at + 2] = static_cast<char>(p.Red);
        }
        // Padding bytes carry a marker so that a reader that takes them for pixels shows it.
        for (std::size_t pad = 3 * static_cast<std::size_t>(width); pad < stride; ++pad)
            bytes[54 + stride * static_cast<std::size_t>(stored) + pad] = '\xEE';
    }
    return bytes;
}

std::string MakeBitmap(int32_t width, int32_t height, Rgb colour) {
    return MakeBitmap(width, height, [colour](int, int) { return colour; });
}

}  // namespace tessolan::test
