// LoadPatchFile on arbitrary bytes. An input may carry a bitmap after the separator "\0BMP": it is
// written as a.bmp beside the patch file, next to a fixed valid 2 x 1 bitmap, so the icon import is
// fuzzed too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "patchdef/patch_reader.h"
#include "text/errors.h"

namespace {

using tessolan::fuzz::FuzzFolder;
using tessolan::fuzz::WriteBytes;

constexpr std::string_view kBitmapSeparator{"\0BMP", 4};

std::string FixedBitmap() {
    // 2 x 1 pixels, 24 bits, pixel data at 54, one row of 6 bytes padded to 8.
    std::string bmp(62, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[2] = 62;
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = 2;
    bmp[22] = 1;
    bmp[26] = 1;
    bmp[28] = 24;
    for (int i = 54; i < 60; ++i) bmp[static_cast<std::size_t>(i)] = static_cast<char>(0x40 * (i - 53));
    return bmp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const FuzzFolder fuzzFolder;
    static const bool fixedWritten = (WriteBytes(fuzzFolder / "fixed.bmp", FixedBitmap()), true);
    (void)fixedWritten;
    const std::filesystem::path& folder = fuzzFolder.Path();
    const std::size_t separator = input.find(kBitmapSeparator);
    std::error_code ec;
    if (separator == std::string_view::npos) {
        std::filesystem::remove(folder / "a.bmp", ec);
        WriteBytes(folder / "patch.smp", input);
    } else {
        WriteBytes(folder / "patch.smp", input.substr(0, separator));
        WriteBytes(folder / "a.bmp", input.substr(separator + kBitmapSeparator.size()));
    }
    tessolan::TPatchRec record;
    try {
        tessolan::LoadPatchFile(folder / "patch.smp", record);
    } catch (const tessolan::TessolanError&) {
        // Conversion and bitmap failures are expected outcomes for arbitrary input.
    }
    return 0;
}
