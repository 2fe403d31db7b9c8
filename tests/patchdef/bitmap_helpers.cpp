/*
 * Builds bitmap files in memory, byte by byte, so that tests can write them to disk as input for
 * the import. The callback form lays out a plain 24-bit file behind a 54-byte header, and the
 * one-colour form hands it a constant pixel. The form that takes a format lays out its own header,
 * palette and rows, since their sizes depend on the bit count and header size. Multi-byte numbers
 * go in little-endian, as bitmap files need them.
 */
#include "bitmap_helpers.h"

#include <cstdlib>

namespace tessolan::test {

namespace {

// Overwrites four bytes that must already exist, since indexing does not grow the string. A value
// of 54 becomes 36 00 00 00.
void PutLe32(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MakeBitmap(int32_t width, int32_t height, const std::function<Rgb(int row, int col)>& pixel) {
    const int rows = std::abs(height);
    // Rounds the row up to a multiple of 4: a width of 3 gives 9 bytes of pixels and a stride of
    // 12.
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
        // With a height of 2 the first stored row is picture row 1; with -2 it is row 0, as a
        // negative height marks a top-down file.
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

std::string MakeBitmap(int32_t width, int32_t height, Rgb colour, const BitmapFormat& format) {
    const std::string bgr{static_cast<char>(colour.Blue), static_cast<char>(colour.Green),
                          static_cast<char>(colour.Red)};
    const std::size_t paletteEntries = format.BitCount <= 8 ? std::size_t{1} << format.BitCount : 0;
    std::string palette(4 * paletteEntries, '\0');
    if (paletteEntries != 0) palette.replace(0, 3, bgr);
    std::string pixel;  // empty for a palette index of 0 in fewer bits than a byte
    if (format.BitCount == 8) pixel = std::string(1, '\0');
    if (format.BitCount == 16) pixel = std::string(2, '\0');
    if (format.BitCount == 24) pixel = bgr;
    if (format.BitCount == 32) pixel = bgr + '\xFF';

    const std::size_t w = static_cast<std::size_t>(width);
    // Counts in bits so that pixels smaller than a byte work: 4 pixels of 1 bit give 35 / 32 * 4 =
    // 4 bytes.
    const std::size_t stride = (format.BitCount * w + 31) / 32 * 4;
    std::string row;
    for (std::size_t c = 0; c < w; ++c) row += pixel;
    // Adds the padding and, below 8 bits, where pixel is empty, the whole row of zero indexes.
    row.resize(stride, '\0');

    const std::size_t pixelOffset = 14 + format.HeaderSize + palette.size();
    std::string bytes(14 + format.HeaderSize, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe32(bytes, 10, static_cast<uint32_t>(pixelOffset));
    PutLe32(bytes, 14, format.HeaderSize);
    PutLe32(bytes, 18, static_cast<uint32_t>(width));
    PutLe32(bytes, 22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = static_cast<char>(format.BitCount & 0xFF);
    bytes[29] = static_cast<char>(format.BitCount >> 8);
    PutLe32(bytes, 30, format.Compression);
    bytes += palette;
    for (int r = 0; r < std::abs(height); ++r) bytes += row;
    // The file size goes in last because the palette and the rows have only now been appended.
    PutLe32(bytes, 2, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

}  // namespace tessolan::test
