#pragma once

#include <cstddef>

namespace tessolan {

// Large, zero-filled regions straight from the system, for allocators that carve many small pieces
// out of them. Where the system offers it, a region of 2 MiB or more is backed by large pages, so
// touching it costs one fault per 2 MiB instead of one per 4 KiB. Throws std::bad_alloc.
void* AllocateBulk(std::size_t bytes);
// Gives back a region AllocateBulk returned, with the same size.
void FreeBulk(void* region, std::size_t bytes) noexcept;

// The size regions are best asked for in: one large page.
inline constexpr std::size_t kBulkUnit = std::size_t{2} << 20;

}  // namespace tessolan
