#include <windows.h>

#include <new>

#include "base/bulk_memory.h"

namespace tessolan {

// Large pages on Windows need a privilege ordinary users lack; committed pages are zero-filled.
void* AllocateBulk(std::size_t bytes) {
    void* region = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!region) throw std::bad_alloc();
    return region;
}

void FreeBulk(void* region, std::size_t) noexcept {
    ::VirtualFree(region, 0, MEM_RELEASE);
}

}  // namespace tessolan
