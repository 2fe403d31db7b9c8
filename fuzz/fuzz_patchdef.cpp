// LoadPatchFile on arbitrary bytes. An input may carry a bitmap after the separator "\0BMP": it is
// written as a.bmp beside the patch file, next to a fixed valid 2 x 1 bitmap, so the icon import is
// fuzzed too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "patchdef/patch_reader.h"
#include "text/errors.h"

namespace {

constexpr std::string_view kBitmapSeparator{"\0BMP", 4};

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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

// The folder of the patch file and its bitmaps, removed when the process ends.
class FuzzFolder {
public:
    FuzzFolder() {
        // Memory-backed when available: rewriting the same small files on a disk file system can
        // force a flush per input.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::random_device random;
        m_path = base / ("tessolan_fuzz_" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
        WriteBytes(m_path / "fixed.bmp", FixedBitmap());
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const FuzzFolder fuzzFolder;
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
