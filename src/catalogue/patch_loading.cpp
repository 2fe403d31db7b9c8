#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "catalogue/catalogue.h"
#include "patchdef/patch_reader.h"
#include "text/file_buffer.h"

namespace tessolan {

namespace {

// More threads than this gain nothing: reading then waits for the disk or the memory bus.
constexpr unsigned kMaxThreads = 8;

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

unsigned ThreadCount(unsigned wanted, std::size_t files) {
    if (wanted == 0) wanted = std::max(1u, std::thread::hardware_concurrency());
    wanted = std::min(wanted, kMaxThreads);
    return static_cast<unsigned>(std::min<std::size_t>(wanted, std::max<std::size_t>(files, 1)));
}

// Each file read into its own slot; the slots are merged in listing order afterwards, so the
// result does not depend on which thread read which file, or when.
class ParallelLoad {
public:
    ParallelLoad(const PatchFileList& files, const std::string& firmwareVersion, HexTextArena* arena)
        : m_files(files), m_version(firmwareVersion), m_arena(arena), m_records(files.size()), m_states(files.size()),
          m_failures(files.size()) {}

    void Run(unsigned threads) {
        {
            std::vector<std::jthread> pool;
            try {
                for (unsigned t = 1; t < threads; ++t) pool.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                // No more threads to be had: the ones started and this one read everything.
            }
            Work();
        }  // joined here
    }

    LoadedPatches Merge() {
        LoadedPatches loaded;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            if (m_states[i] == FileState::Failed) {
                loaded.Failure = m_failures[i];
                loaded.FailedFile = i;
                loaded.FailedRecord = std::move(m_records[i]);
                break;
            }
            if (m_states[i] != FileState::Kept) continue;
            if (kept != i) m_records[kept] = std::move(m_records[i]);
            ++kept;
        }
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(kept), m_records.end());
        loaded.Records = std::move(m_records);
        return loaded;
    }

private:
    void Work() {
        std::optional<HexTextArena::Scope> scope;
        if (m_arena) scope.emplace(*m_arena);
        FileBuffer buffer;
        for (;;) {
            const std::size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
            // Files after a failed one are never used, so they need not be read.
            if (i >= m_files.size() || i > m_firstFailure.load(std::memory_order_relaxed)) return;
            Load(i, buffer);
        }
    }

    void Load(std::size_t i, FileBuffer& buffer) {
        TPatchRec& patch = m_records[i];
        try {
            const std::filesystem::path file(m_files[i]);
            if (ReadRegularFile(file, buffer)) Parse(file.string(), buffer.View(), patch);
            patch.FileName = file.string();
            DropOtherVersions(patch, m_version);
            if (patch.Data.empty()) {
                patch = TPatchRec{};  // its memory is not kept until the merge
                m_states[i] = FileState::Dropped;
            } else {
                ShrinkLists(patch);
                m_states[i] = FileState::Kept;
            }
        } catch (...) {
            m_failures[i] = std::current_exception();
            m_states[i] = FileState::Failed;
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

    const PatchFileList& m_files;
    const std::string& m_version;
    HexTextArena* m_arena;
    std::vector<TPatchRec> m_records;
    std::vector<FileState> m_states;
    std::vector<std::exception_ptr> m_failures;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_firstFailure{static_cast<std::size_t>(-1)};
};

}  // namespace

LoadedPatches LoadPatchFiles(const PatchFileList& files, const std::string& firmwareVersion, unsigned threads,
                             HexTextArena* arena) {
    ParallelLoad load(files, firmwareVersion, arena);
    load.Run(ThreadCount(threads, files.size()));
    return load.Merge();
}

}  // namespace tessolan
