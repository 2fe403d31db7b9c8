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
    char* const start = static_cast<char*>(raw);
    const std::size_t misalign = reinterpret_cast<std::uintptr_t>(start) % kBulkUnit;
    char* const aligned = start + (misalign == 0 ? 0 : kBulkUnit - misalign);
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    char* const end = start + mapped;
    if (end > aligned + bytes) ::munmap(aligned + bytes, static_cast<std::size_t>(end - (aligned + bytes)));
#ifdef MADV_HUGEPAGE
    // Only advice: where large pages are off or used up, the region simply has small ones.
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
    return aligned;
}

void FreeBulk(void* region, std::size_t bytes) noexcept {
    ::munmap(region, bytes);
}

}  // namespace tessolan
