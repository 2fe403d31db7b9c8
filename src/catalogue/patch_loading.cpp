#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/bulk_memory.h"
#include "base/file_buffer.h"
#include "base/hex_text_arena.h"
#include "catalogue/patch_files.h"
#include "catalogue/patch_loading.h"
#include "patchdef/patch_reader.h"
#include "text/path_text.h"

namespace tessolan {

namespace {

enum class FileState : uint8_t { NotRead, Kept, Dropped, Failed };

// Keeps only the data blocks written for firmwareVersion (byte for byte), in file order.
void DropOtherVersions(TPatchRec& patch, const std::string& firmwareVersion) {
    std::erase_if(patch.Data, [&](const TDataRec& block) { return block.Firmware != firmwareVersion; });
}

// Lists grown one element at a time hold up to twice the room they need; the records of a build
// stay for as long as the catalogue, so each list is cut to its size.
void ShrinkLists(TPatchRec& patch) {
    patch.Authors.shrink_to_fit();
    patch.Data.shrink_to_fit();
    for (TDataRec& block : patch.Data) {
        block.Changes.shrink_to_fit();
        block.Respacks.shrink_to_fit();
        for (TRespackRec& pack : block.Respacks) pack.Changes.shrink_to_fit();
    }
}

// One listed file: its name, and what reading it gave. The name is kept as the system's own text,
// a fraction of the memory of a path object, as thousands are held for the whole build.
struct Slot {
    std::filesystem::path::string_type File;
    TPatchRec Record;
    FileState State = FileState::NotRead;
    std::exception_ptr Failure;
};

// The listing thread adds files one by one while the others read them; each file is read into its
// own slot and the slots are merged in listing order afterwards, so the result does not depend on
// which thread read which file, or when.
class ParallelLoad {
public:
    ParallelLoad(const std::string& firmwareVersion, HexTextArena* arena, const BuildControl* control)
        : m_version(firmwareVersion), m_arena(arena), m_control(control) {}

    bool Stopped() const { return m_control && m_control->Stop.stop_requested(); }

    void Run(const std::filesystem::path& patchesDir, unsigned threads) {
        std::vector<std::jthread> pool;
        try {
            for (unsigned t = 1; t < threads; ++t) pool.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started and this one read everything.
        }
        try {
            ForEachPatchFile(patchesDir, [this](std::filesystem::path& file) {
                if (Stopped()) throw BuildCancelled();
                Add(file);
            });
        } catch (...) {
            Finish();
            throw;
        }
        Finish();
        Work();
    }  // the pool is joined here

    LoadedPatches Merge() {
        LoadedPatches loaded;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_count; ++i) {
            const Slot& slot = SlotAt(i);
            if (slot.State == FileState::Failed) break;
            kept += slot.State == FileState::Kept;
        }
        loaded.Records.reserve(kept);
        bool failed = false;
        for (std::size_t i = 0; i < m_count && !failed; ++i) {
            Slot& slot = SlotAt(i);
            if (slot.State == FileState::Failed) {
                loaded.Failure = slot.Failure;
                loaded.FailedFile = NarrowName(slot.File);
                loaded.FailedRecord = std::move(slot.Record);
                failed = true;
            } else if (slot.State == FileState::Kept) {
                loaded.Records.push_back(std::move(slot.Record));
            }
            // A chunk goes as soon as it is merged, so the records are not held twice.
            if ((i + 1) % kChunk == 0) m_chunks[i / kChunk].reset();
        }
        m_chunks.clear();
        m_count = 0;
        return loaded;
    }

private:
    void Add(const std::filesystem::path& file) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_count % kChunk == 0) m_chunks.push_back(NewChunk());
            SlotAt(m_count++).File = file.native();
            m_listedCount.store(m_count, std::memory_order_relaxed);
        }
        m_listed.notify_one();
    }

    Slot& SlotAt(std::size_t index) { return m_chunks[index / kChunk][index % kChunk]; }

    void Finish() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_listed.notify_all();
    }

    // The slot of the index-th file once it is listed; null when the list ended before it.
    Slot* WaitFor(std::size_t index) {
        std::unique_lock lock(m_mutex);
        m_listed.wait(lock, [&] { return index < m_count || m_done; });
        return index < m_count ? &SlotAt(index) : nullptr;
    }

    void Work() {
        std::optional<HexTextArena::Scope> scope;
        if (m_arena) scope.emplace(*m_arena);
        FileBuffer buffer;
        for (;;) {
            const std::size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
            // Files after a failed one are never used, so they need not be read.
            if (i > m_firstFailure.load(std::memory_order_relaxed) || Stopped()) return;
            Slot* slot = WaitFor(i);
            if (!slot || Stopped()) return;
            Load(i, *slot, buffer);
            if (m_control && m_control->Progress)
                m_control->Progress(m_read.fetch_add(1, std::memory_order_acq_rel) + 1,
                                    m_listedCount.load(std::memory_order_relaxed));
        }
    }

    void Load(std::size_t i, Slot& slot, FileBuffer& buffer) {
        TPatchRec& patch = slot.Record;
        try {
            const std::string fileName = NarrowName(slot.File);
            if (ReadRegularFile(slot.File.c_str(), buffer)) Parse(fileName, buffer.View(), patch);
            patch.FileName = fileName;
            DropOtherVersions(patch, m_version);
            if (patch.Data.empty()) {
                patch = TPatchRec{};  // its memory is not kept until the merge
                slot.State = FileState::Dropped;
            } else {
                ShrinkLists(patch);
                slot.State = FileState::Kept;
            }
        } catch (...) {
            slot.Failure = std::current_exception();
            slot.State = FileState::Failed;
            std::size_t seen = m_firstFailure.load(std::memory_order_relaxed);
            while (i < seen && !m_firstFailure.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
            }
        }
    }

    // The texts of blocks for other versions are not kept, as those blocks are dropped. A file that
    // fails is kept half-read, other blocks and all, so it is read again from the same bytes as a
    // whole for the record it leaves and the failure it throws.
    void Parse(const std::string& fileName, std::string_view text, TPatchRec& patch) {
        try {
            LoadPatchText(text, fileName, patch, &m_version);
            return;
        } catch (...) {
        }
        LoadPatchText(text, fileName, patch);
    }

    const std::string& m_version;
    HexTextArena* m_arena;
    const BuildControl* m_control;
    std::atomic<std::size_t> m_read{0};
    std::atomic<std::size_t> m_listedCount{0};
    std::mutex m_mutex;
    std::condition_variable m_listed;
    // The slots in chunks of a fixed size, so that a slot never moves while the list grows. Chunks
    // are mapped from the system, so each goes back to it as soon as it is freed.
    static constexpr std::size_t kChunk = 1024;
    struct FreeChunk {
        void operator()(Slot* slots) const noexcept {
            std::destroy_n(slots, kChunk);
            FreeBulk(slots, sizeof(Slot[kChunk]));
        }
    };
    using SlotChunk = std::unique_ptr<Slot[], FreeChunk>;
    static SlotChunk NewChunk() {
        auto* slots = static_cast<Slot*>(AllocateBulk(sizeof(Slot[kChunk])));
        std::uninitialized_default_construct_n(slots, kChunk);
        return SlotChunk(slots);
    }
    std::vector<SlotChunk> m_chunks;
    std::size_t m_count = 0;
    bool m_done = false;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_firstFailure{static_cast<std::size_t>(-1)};
};

}  // namespace

LoadedPatches LoadPatchFiles(const std::filesystem::path& patchesDir, const std::string& firmwareVersion,
                             const BuildSettings& settings) {
    ParallelLoad load(firmwareVersion, settings.Arena, settings.Control);
    load.Run(patchesDir, BuildThreads(settings.Threads));
    if (load.Stopped()) throw BuildCancelled();
    return load.Merge();
}

}  // namespace tessolan
