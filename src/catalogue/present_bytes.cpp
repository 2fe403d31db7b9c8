#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/hex_text_arena.h"
#include "catalogue/present_bytes.h"
#include "firmware/firmware_file.h"
#include "text/errors.h"
#include "text/hex_byte_text.h"

namespace tessolan {

namespace {

// The number of bytes a hex byte text stands for.
int32_t ByteCount(std::size_t textLength) {
    return static_cast<int32_t>(std::min<std::size_t>(textLength / 2, std::numeric_limits<int32_t>::max()));
}

// Most present bytes are a change's unpatched or patched bytes; then Current shares their storage.
HexText PresentText(const TChangeRec& change, std::string_view bytes) {
    if (change.From.IsPacked() && change.From.Bytes() == bytes) return change.From;
    if (change.To.IsPacked() && change.To.Bytes() == bytes) return change.To;
    return HexText::FromBytes(bytes);
}

// Every Current a pass fills, in the order reading them one by one would, set as soon as the
// firmware gives its bytes. The first failure in that order decides what stays: a Current after
// it that was set already gets its earlier text back.
class PresentPass : public FirmwareRangeSink {
public:
    PresentPass(std::span<TPatchRec> patches, bool withOptions) {
        // Counted first: growing these lists would touch twice the memory.
        std::size_t count = 0;
        for (const TPatchRec& patch : patches)
            for (const TDataRec& block : patch.Data) {
                count += block.Changes.size() + (withOptions ? block.Options.size() : 0);
                for (const TRespackRec& pack : block.Respacks) count += pack.Changes.size();
            }
        m_targets.reserve(count);
        m_ranges.reserve(count);
        for (std::size_t p = 0; p < patches.size(); ++p) {
            const auto patch = static_cast<uint32_t>(p);
            for (TDataRec& block : patches[p].Data) {
                for (TChangeRec& change : block.Changes) AddChange(patch, change);
                for (TRespackRec& pack : block.Respacks)
                    for (TChangeRec& change : pack.Changes) AddChange(patch, change);
                if (!withOptions) continue;
                for (TOptionsType& option : block.Options) {
                    // An option without values reads nothing and gets an empty Current.
                    const bool none = option.Values.empty();
                    m_targets.push_back({&option, patch, none ? Kind::OptionWithoutValues : Kind::Option});
                    m_ranges.push_back(none ? FirmwareRange{}
                                            : FirmwareRange{option.Offset, ByteCount(option.Values.front().size())});
                }
            }
        }
        m_set.resize(m_targets.size());
        // A refresh replaces texts it may have to give back. Each change's has a place of its own,
        // so the threads keep them without a lock; the few options' go into a list.
        const bool refresh = std::any_of(m_targets.begin(), m_targets.end(), [](const Target& target) {
            return target.What == Kind::Change && !static_cast<TChangeRec*>(target.Where)->Current.empty();
        });
        if (refresh) m_earlierChanges.resize(m_targets.size());
    }

    // Reads every range, on threads threads for many ranges: each reads the ranges of one stretch of
    // the firmware, so that together they still read it once.
    void Read(FirmwareFile& firmware, unsigned threads, HexTextArena* arena) {
        const auto read = [&](std::vector<uint32_t> which) {
            std::optional<HexTextArena::Scope> scope;
            if (arena) scope.emplace(*arena);
            ReadRanges(firmware, m_ranges, std::move(which), *this);
        };
        threads = static_cast<unsigned>(
            std::clamp<std::size_t>(m_ranges.size() / kRangesPerThread, 1, std::max(threads, 1u)));
        // Stretch t holds the offsets below bounds[t]; the bounds come from a sample of the offsets.
        std::vector<int32_t> sample;
        const std::size_t step = std::max<std::size_t>(1, m_ranges.size() / 4096);
        for (std::size_t i = 0; i < m_ranges.size(); i += step) sample.push_back(m_ranges[i].Offset);
        std::sort(sample.begin(), sample.end());
        std::vector<int32_t> bounds;
        for (unsigned t = 1; t < threads; ++t) bounds.push_back(sample[sample.size() * t / threads]);
        const auto stretchOf = [&](const FirmwareRange& range) {
            const auto above = std::upper_bound(bounds.begin(), bounds.end(), range.Offset);
            return static_cast<std::size_t>(above - bounds.begin());
        };
        std::vector<std::size_t> sizes(threads);
        for (const FirmwareRange& range : m_ranges) ++sizes[stretchOf(range)];
        std::vector<std::vector<uint32_t>> stretches(threads);
        for (unsigned t = 0; t < threads; ++t) stretches[t].reserve(sizes[t]);
        for (std::size_t i = 0; i < m_ranges.size(); ++i)
            stretches[stretchOf(m_ranges[i])].push_back(static_cast<uint32_t>(i));

        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back([&, t] { read(std::move(stretches[t])); });
        read(std::move(stretches[0]));
    }

    void OnBytes(std::size_t index, std::string_view bytes) override {
        if (index >= m_cutoff.load(std::memory_order_relaxed)) return;
        const Target& target = m_targets[index];
        switch (target.What) {
        case Kind::Change: {
            auto& change = *static_cast<TChangeRec*>(target.Where);
            HexText present = PresentText(change, bytes);
            if (!m_earlierChanges.empty()) m_earlierChanges[index] = std::move(change.Current);
            change.Current = std::move(present);
            break;
        }
        case Kind::Option:
        case Kind::OptionWithoutValues: {
            auto& option = *static_cast<TOptionsType*>(target.Where);
            if (!option.Current.empty()) {
                const std::lock_guard lock(m_mutex);
                m_earlierOptions.emplace_back(index, std::move(option.Current));
            }
            option.Current = target.What == Kind::Option ? EncodeHexBytes(bytes) : std::string();
            break;
        }
        }
        m_set[index] = 1;
    }

    void OnFailure(std::size_t index, int code) override {
        const std::lock_guard lock(m_mutex);
        if (index >= m_cutoff.load(std::memory_order_relaxed)) return;
        m_cutoff.store(index, std::memory_order_relaxed);
        m_code = code;
    }

    // Undoes what was set after the first failure and returns that failure.
    std::optional<UnreadPatch> Finish() {
        const std::size_t cutoff = m_cutoff.load();
        if (cutoff >= m_targets.size()) return std::nullopt;
        for (std::size_t i = cutoff; i < m_targets.size(); ++i) {
            if (!m_set[i]) continue;
            if (m_targets[i].What == Kind::Change) {
                static_cast<TChangeRec*>(m_targets[i].Where)->Current = m_earlierChanges.empty()
                                                                            ? HexText()
                                                                            : std::move(m_earlierChanges[i]);
            } else {
                static_cast<TOptionsType*>(m_targets[i].Where)->Current.clear();
            }
        }
        for (auto& [i, text] : m_earlierOptions)
            if (i >= cutoff) static_cast<TOptionsType*>(m_targets[i].Where)->Current = std::move(text);
        return UnreadPatch{m_targets[cutoff].Patch, m_code};
    }

private:
    enum class Kind : uint8_t { Change, Option, OptionWithoutValues };
    struct Target {
        void* Where;
        uint32_t Patch;
        Kind What;
    };

    void AddChange(uint32_t patch, TChangeRec& change) {
        m_targets.push_back({&change, patch, Kind::Change});
        m_ranges.push_back({change.Offset, ByteCount(change.To.size())});
    }

    // Below this many ranges a thread costs more than it saves.
    static constexpr std::size_t kRangesPerThread = 1024;

    std::vector<Target> m_targets;
    std::vector<FirmwareRange> m_ranges;
    std::vector<uint8_t> m_set;  // bytes, not bits: threads set neighbours at once
    std::mutex m_mutex;
    std::atomic<std::size_t> m_cutoff{static_cast<std::size_t>(-1)};
    int m_code = 0;
    // The texts a refresh replaced: the changes' by target (empty for a first read), the options'.
    std::vector<HexText> m_earlierChanges;
    std::vector<std::pair<std::size_t, std::string>> m_earlierOptions;
};

}  // namespace

std::optional<UnreadPatch> ReadPresentBytes(FirmwareFile& firmware, std::span<TPatchRec> patches, bool withOptions,
                                            const BuildSettings& settings) {
    PresentPass pass(patches, withOptions);
    pass.Read(firmware, BuildThreads(settings.Threads), settings.Arena);
    return pass.Finish();
}

void ReadPresentBytes(FirmwareFile& firmware, TPatchRec& patch) {
    if (const auto unread = ReadPresentBytes(firmware, std::span(&patch, 1), true, {.Threads = 1}))
        throw InOutError(unread->Code);
}

}  // namespace tessolan
