#include <algorithm>
#include <limits>
#include <vector>

#include "catalogue/catalogue.h"
#include "firmware/firmware_file.h"
#include "text/errors.h"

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
class PresentBytes : public FirmwareRangeSink {
public:
    PresentBytes(std::span<TPatchRec> patches, bool withOptions) {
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
                    m_ranges.push_back(none ? FirmwareRange{} : FirmwareRange{option.Offset, ByteCount(option.Values.front().size())});
                }
            }
        }
        m_set.resize(m_targets.size());
    }

    std::span<const FirmwareRange> Ranges() const { return m_ranges; }

    void OnBytes(std::size_t index, std::string_view bytes) override {
        if (index >= m_cutoff) return;
        const Target& target = m_targets[index];
        switch (target.What) {
        case Kind::Change: {
            auto& change = *static_cast<TChangeRec*>(target.Where);
            if (!change.Current.empty()) m_earlierChanges.emplace_back(index, change.Current);
            change.Current = PresentText(change, bytes);
            break;
        }
        case Kind::Option:
        case Kind::OptionWithoutValues: {
            auto& option = *static_cast<TOptionsType*>(target.Where);
            if (!option.Current.empty()) m_earlierOptions.emplace_back(index, option.Current);
            option.Current = target.What == Kind::Option ? EncodeHexBytes(bytes) : std::string();
            break;
        }
        }
        m_set[index] = true;
    }

    void OnFailure(std::size_t index, int code) override {
        if (index >= m_cutoff) return;
        m_cutoff = index;
        m_code = code;
    }

    // Undoes what was set after the first failure and returns that failure.
    std::optional<UnreadPatch> Finish() {
        if (m_cutoff >= m_targets.size()) return std::nullopt;
        for (std::size_t i = m_cutoff; i < m_targets.size(); ++i) {
            if (!m_set[i]) continue;
            if (m_targets[i].What == Kind::Change) {
                static_cast<TChangeRec*>(m_targets[i].Where)->Current = HexText();
            } else {
                static_cast<TOptionsType*>(m_targets[i].Where)->Current.clear();
            }
        }
        for (auto& [i, text] : m_earlierChanges)
            if (i >= m_cutoff) static_cast<TChangeRec*>(m_targets[i].Where)->Current = std::move(text);
        for (auto& [i, text] : m_earlierOptions)
            if (i >= m_cutoff) static_cast<TOptionsType*>(m_targets[i].Where)->Current = std::move(text);
        return UnreadPatch{m_targets[m_cutoff].Patch, m_code};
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

    std::vector<Target> m_targets;
    std::vector<FirmwareRange> m_ranges;
    std::vector<bool> m_set;
    std::size_t m_cutoff = static_cast<std::size_t>(-1);
    int m_code = 0;
    // Texts a pass replaced; only a refresh has any.
    std::vector<std::pair<std::size_t, HexText>> m_earlierChanges;
    std::vector<std::pair<std::size_t, std::string>> m_earlierOptions;
};

}  // namespace

std::optional<UnreadPatch> ReadPresentBytes(FirmwareFile& firmware, std::span<TPatchRec> patches, bool withOptions) {
    PresentBytes pass(patches, withOptions);
    ReadRanges(firmware, pass.Ranges(), pass);
    return pass.Finish();
}

void ReadPresentBytes(FirmwareFile& firmware, TPatchRec& patch) {
    if (const auto unread = ReadPresentBytes(firmware, std::span(&patch, 1), true)) throw InOutError(unread->Code);
}

}  // namespace tessolan
