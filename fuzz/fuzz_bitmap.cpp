// Bitmap icon import on its own: the input is one bitmap file beside a patch file whose icon set
// has the size the bitmap's header gives. For an uncompressed 24-bit bitmap the icon text must be
// what the bitmap layout says, pixel for pixel, or the import must fail with "Read beyond end of
// file" when the rows run past the end; a bitmap of any other format must be left out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "patchdef/bitmap_import.h"
#include "text/errors.h"

namespace {

using namespace tessolan::fuzz;

int32_t Int32At(std::string_view bytes, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return static_cast<int32_t>(v);
}

// The icon text by the letter of the bitmap layout, or nothing when the rows do not fit the file.
std::optional<std::string> ExpectedText(std::string_view bmp, int32_t width, int32_t height) {
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    const uint64_t offset = static_cast<uint32_t>(Int32At(bmp, 10));
    const uint64_t stride = (3 * w + 3) / 4 * 4;
    // w and h are below 2^31, so these products stay far below 2^64.
    if (offset + stride * (h - 1) + 3 * w > bmp.size()) return std::nullopt;
    std::string text(static_cast<std::size_t>(6 * w * h), '?');
    for (uint64_t r = 0; r < h; ++r) {
        for (uint64_t c = 0; c < w; ++c) {
            const std::size_t at = static_cast<std::size_t>(offset + r * stride + 3 * c);
            const auto blue = static_cast<unsigned char>(bmp[at]);
            const auto green = static_cast<unsigned char>(bmp[at + 1]);
            const auto red = static_cast<unsigned char>(bmp[at + 2]);
            const unsigned long pixel = (red >> 2) << 18 | (green >> 2) << 12 | (blue >> 2) << 6;
            char digits[8];
            std::snprintf(digits, sizeof digits, "%06lX", pixel);
            text.replace(static_cast<std::size_t>(6 * (w * (h - 1 - r) + c)), 6, digits, 6);
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bmp(reinterpret_cast<const char*>(data), size);
    static const FuzzFolder folder;
    WriteBytes(folder / "icon.bmp", bmp);

    constexpr std::size_t kHeader = 34;  // up to and including the compression field
    const bool whole = size >= kHeader;
    const int32_t width = whole ? Int32At(bmp, 18) : 16;
    const int32_t height = whole ? Int32At(bmp, 22) : 16;
    const bool used = whole && width > 0 && height > 0 && bmp[28] == 24 && bmp[29] == 0 && Int32At(bmp, 30) == 0;
    const std::optional<std::string> expected = used ? ExpectedText(bmp, width, height) : std::nullopt;
    const bool shouldFail = !whole || (used && !expected);

    // An icon set of the bitmap's size, and one of another size that it never matches.
    tessolan::TPatchRec record;
    record.FileName = (folder / "icons.smp").string();
    tessolan::TDataRec& block = record.Data.emplace_back();
    block.Resmaps.push_back({0x100, "same", width, height, 1, 24});
    block.Resmaps.push_back({0, "other", static_cast<int32_t>(static_cast<uint32_t>(width) + 1), height, 1, 24});
    tessolan::BitmapIconCache cache;
    try {
        tessolan::CompleteResourceMaps(record, cache);
        Check(!shouldFail, "a bitmap whose rows run past its end was imported");
    } catch (const tessolan::InOutError& e) {
        Check(shouldFail, "a complete bitmap failed to import");
        Check(e.Code() == tessolan::kErrReadBeyondEnd, "a short bitmap failed with another code");
        return 0;
    }
    const auto& packs = record.Data[0].Respacks;
    Check(packs.size() == 2, "not one pack per icon set");
    Check(packs[0].Changes.size() == 1 && packs[0].Changes[0].Offset == 0x100, "the first pack is misplaced");
    Check(packs[0].Changes[0].To == (used ? *expected : std::string()), "the icon text differs from the bitmap");
    Check(cache.Skipped().empty() == (used || width <= 0 || height <= 0),
          "a bitmap left out for its format was not noted");
    Check(packs[1].Changes.size() == 1 && packs[1].Changes[0].To.empty(), "a bitmap of another size was imported");
    return 0;
}
