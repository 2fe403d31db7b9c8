#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace tessolan {

// Large regions (AllocateBulk) that the long texts HexText stores are carved out of, instead of
// being allocated one by one: a catalogue build stores tens of megabytes of texts, and every fresh
// page of memory costs a fault. A region goes back to the system once every text in it is gone, so
// an arena suits texts that live and die together, such as those of one build. Texts go into it
// on the threads where a Scope for it lives; they may be used and dropped on any thread, and may
// outlive the arena.
class HexTextArena {
public:
    HexTextArena() = default;
    ~HexTextArena();
    HexTextArena(const HexTextArena&) = delete;
    HexTextArena& operator=(const HexTextArena&) = delete;

    // While it lives, the long texts stored on its thread come from the arena.
    class Scope {
    public:
        explicit Scope(HexTextArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        HexTextArena* m_outer;
    };

    struct Region;
    // Room for bytes (a multiple of 16); owner receives the region to release it by. Thread-safe,
    // and without a lock unless a new region is needed.
    void* Allocate(std::size_t bytes, Region*& owner);
    // Gives back one piece of a region.
    static void Release(Region* region) noexcept;
    // The arena of the calling thread's innermost Scope, or null.
    static HexTextArena* Current() noexcept;

private:
    std::mutex m_mutex;  // taken to start a region
    std::atomic<Region*> m_current{nullptr};
    // Every region started here; each is held until the arena goes, so none can go while a thread
    // is still carving a piece out of it.
    std::vector<Region*> m_regions;
};

}  // namespace tessolan
