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

// Every Current a pass fills, in the order a one-by-one pass would read them, and what the
// firmware gave for each.
class PresentBytes : public FirmwareRangeSink {
public:
    PresentBytes(std::span<TPatchRec> patches, bool withOptions) {
        for (std::size_t p = 0; p < patches.size(); ++p) {
            for (TDataRec& block : patches[p].Data) {
                for (TChangeRec& change : block.Changes) AddChange(p, change);
                for (TRespackRec& pack : block.Respacks)
                    for (TChangeRec& change : pack.Changes) AddChange(p, change);
                if (!withOptions) continue;
                for (TOptionsType& option : block.Options) {
                    // An option without values reads nothing and gets an empty Current.
                    const int32_t count = option.Values.empty() ? 0 : ByteCount(option.Values.front().size());
                    Add({p, nullptr, &option, option.Values.empty()}, {option.Offset, count});
                }
            }
        }
        m_results.resize(m_targets.size());
        m_failures.resize(m_targets.size());
    }

    std::span<const FirmwareRange> Ranges() const { return m_ranges; }

    void OnBytes(std::size_t index, std::string_view bytes) override {
        const Target& target = m_targets[index];
        m_results[index] = target.Change ? PresentText(*target.Change, bytes) : HexText::FromBytes(bytes);
    }
    void OnFailure(std::size_t index, int code) override { m_failures[index] = code; }

    // Sets the Currents in order up to the first failure, which is returned.
    std::optional<UnreadPatch> Commit() {
        for (std::size_t i = 0; i < m_targets.size(); ++i) {
            const Target& target = m_targets[i];
            if (m_failures[i] != 0 && !target.NoRead) return UnreadPatch{target.Patch, m_failures[i]};
            if (target.Change) {
                target.Change->Current = std::move(m_results[i]);
            } else if (target.NoRead) {
                target.Option->Current.clear();
            } else {
                target.Option->Current = m_results[i].Text();
            }
        }
        return std::nullopt;
    }

private:
    struct Target {
        std::size_t Patch = 0;
        TChangeRec* Change = nullptr;
        TOptionsType* Option = nullptr;
        bool NoRead = false;
    };

    void AddChange(std::size_t patch, TChangeRec& change) {
        Add({patch, &change, nullptr, false}, {change.Offset, ByteCount(change.To.size())});
    }
    void Add(const Target& target, const FirmwareRange& range) {
        m_targets.push_back(target);
        // Nothing is read for a target that reads nothing: an empty range gives it no failure.
        m_ranges.push_back(target.NoRead ? FirmwareRange{} : range);
    }

    std::vector<Target> m_targets;
    std::vector<FirmwareRange> m_ranges;
    std::vector<HexText> m_results;
    std::vector<int> m_failures;
};

}  // namespace

std::optional<UnreadPatch> ReadPresentBytes(FirmwareFile& firmware, std::span<TPatchRec> patches, bool withOptions) {
    PresentBytes pass(patches, withOptions);
    ReadRanges(firmware, pass.Ranges(), pass);
    return pass.Commit();
}

void ReadPresentBytes(FirmwareFile& firmware, TPatchRec& patch) {
    if (const auto unread = ReadPresentBytes(firmware, std::span(&patch, 1), true)) throw InOutError(unread->Code);
}

}  // namespace tessolan
