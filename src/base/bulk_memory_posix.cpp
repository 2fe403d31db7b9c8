#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "base/bulk_memory.h"

namespace tessolan {

void* AllocateBulk(std::size_t bytes) {
    // Large pages need their alignment: map one unit more and trim both ends to it.
    const std::size_t mapped = bytes + kBulkUnit;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kBulkUnit - 1) & ~(std::uintptr_t{kBulkUnit} - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
#ifdef MADV_HUGEPAGE
    // Only advice: where large pages are off or used up, the region simply has small ones.
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void FreeBulk(void* region, std::size_t bytes) noexcept { ::munmap(region, bytes); }

}  // namespace tessolan
