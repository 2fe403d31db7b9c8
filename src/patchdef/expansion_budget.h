#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessolan {

// The most one patch file may grow by while it is read, in bytes of its byte texts: an embedded
// block counts once for every reference to it, the icons made from a bitmap once for every icon set
// that takes them. Each such copy is kept, and read back from the firmware, once per count, so
// without a limit a small file (one block referenced thousands of times, or a sparse bitmap) could
// ask for gigabytes.
inline constexpr std::size_t kMaxExpandedBytes = std::size_t{16} << 20;

// What one patch file has grown by so far, counted in hex digits (two per byte).
class ExpansionBudget {
public:
    // Counts references copies of an embedded block of digits hex digits. Throws TessolanError
    // naming the block, counting nothing, when the file would grow past kMaxExpandedBytes.
    void TakeEmbedded(std::string_view blockId, std::size_t references, std::size_t digits);
    // Counts the icon text of a bitmap, digits hex digits; the same failure, naming the bitmap.
    void TakeBitmap(const std::string& path, uint64_t digits);

private:
    bool Take(uint64_t copies, uint64_t digits) noexcept;

    uint64_t m_digits = 0;
};

}  // namespace tessolan
