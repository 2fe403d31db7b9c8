#include "base/hex_text_arena.h"

#include <new>

#include "base/bulk_memory.h"

namespace tessolan {

namespace {

// The arena of this thread's innermost scope, if any.
thread_local HexTextArena* t_arena = nullptr;

constexpr std::size_t kRegionHeader = 64;
// Texts longer than this get a region of their own, so a region is never mostly one text.
constexpr std::size_t kLargestShared = kBulkUnit / 4;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

}  // namespace

struct HexTextArena::Region {
    std::atomic<std::size_t> Live;  // pieces handed out and not given back, plus one for the arena
    std::size_t Size;
    std::atomic<std::size_t> Used;  // may run past Size: the piece that did so is not handed out
};

HexTextArena::~HexTextArena() {
    for (Region* region : m_regions) Release(region);
}

HexTextArena::Scope::Scope(HexTextArena& arena) : m_outer(t_arena) {
    t_arena = &arena;
}

HexTextArena::Scope::~Scope() {
    t_arena = m_outer;
}

HexTextArena* HexTextArena::Current() noexcept {
    return t_arena;
}

void HexTextArena::Release(Region* region) noexcept {
    if (region->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeBulk(region, region->Size);
}

void* HexTextArena::Allocate(std::size_t bytes, Region*& owner) {
    static_assert(sizeof(Region) <= kRegionHeader);
    if (bytes > kLargestShared) {
        const std::size_t size = RoundUp(kRegionHeader + bytes, 4096);
        owner = new (AllocateBulk(size)) Region{1, size, size};
        return reinterpret_cast<char*>(owner) + kRegionHeader;
    }
    for (;;) {
        Region* region = m_current.load(std::memory_order_acquire);
        if (region) {
            const std::size_t at = region->Used.fetch_add(bytes, std::memory_order_relaxed);
            if (at + bytes <= region->Size) {
                region->Live.fetch_add(1, std::memory_order_relaxed);
                owner = region;
                return reinterpret_cast<char*>(region) + at;
            }
        }
        const std::lock_guard lock(m_mutex);
        if (m_current.load(std::memory_order_relaxed) != region) continue;  // another thread started one
        m_regions.reserve(m_regions.size() + 1);
        Region* fresh = new (AllocateBulk(kBulkUnit)) Region{1, kBulkUnit, kRegionHeader};
        m_regions.push_back(fresh);
        m_current.store(fresh, std::memory_order_release);
    }
}

}  // namespace tessolan
