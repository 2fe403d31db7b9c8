/*
 * Compares the bytes a patch writes with those present now and, where a change has the status
 * Other, looks for installed patches whose own bytes stand there instead. CheckPatch reads each
 * written change through PresentBytes, keeps the bytes in the result and replays them to
 * SummarizePatch. InstalledWrites is built beforehand from the patch list and answers with indexes
 * into it, so CheckPatch has to be given that same list.
 */
#include "analysis/change_check.h"

#include <algorithm>
#include <limits>

#include "firmware/firmware_file.h"
#include "patchdef/hex_compare.h"
#include "patchdef/patch_state.h"

namespace tessolan {

namespace {

// Two hex digits make one byte, so a To of "0A1B" gives 4 / 2 = 2. A longer count than int32_t
// holds is capped, since the cast could turn it negative.
int32_t ToByteCount(const TChangeRec& change) {
    return static_cast<int32_t>(std::min<std::size_t>(change.To.size() / 2, std::numeric_limits<int32_t>::max()));
}

// The bytes of the written changes as already read, in the order SummarizePatch asks for them,
// then the source for the later blocks: every change is read once.
class ItemsThenSource final : public PresentBytes {
public:
    ItemsThenSource(const std::vector<ChangeCheck>& items, PresentBytes& source) : m_items(items), m_source(source) {}
    const HexText& At(const TChangeRec& change) override {
        // Pairs by position alone: change is not compared with the stored item, so asking in
        // another order would return the bytes of a different change.
        return m_next < m_items.size() ? m_items[m_next++].Present : m_source.At(change);
    }

private:
    const std::vector<ChangeCheck>& m_items;
    PresentBytes& m_source;
    std::size_t m_next = 0;
};

}  // namespace

// The result refers to m_last, which the next call overwrites; CheckPatch therefore copies it into
// item.Present.
const HexText& FirmwareBytes::At(const TChangeRec& change) {
    m_last = HexText::FromBytes(m_firmware.ReadRaw(change.Offset, ToByteCount(change)));
    return m_last;
}

InstalledWrites::InstalledWrites(const std::vector<TPatchRec>& patches) {
    for (std::size_t p = 0; p < patches.size(); ++p) {
        if (!patches[p].Installed) continue;
        ForEachWrittenChange(patches[p], [&](const TChangeRec& change) {
            const ByteRange range = RangeOf(change.Offset, change.To.size());
            if (range.End > range.Begin) m_writes.push_back({range.Begin, range.End, static_cast<int32_t>(p), &change});
        });
    }
    std::sort(m_writes.begin(), m_writes.end(), [](const Write& a, const Write& b) { return a.Begin < b.Begin; });
    m_reachEnd.reserve(m_writes.size());
    // Ends are not ordered by the sort, so their running maximum is kept: [0,100), [10,20),
    // [30,40) give 100, 100, 100. It never falls, which lets InTheWay stop at the first entry that
    // does not pass its range's start.
    int64_t reach = std::numeric_limits<int64_t>::min();
    for (const Write& write : m_writes) m_reachEnd.push_back(reach = std::max(reach, write.End));
}

std::vector<int32_t> InstalledWrites::InTheWay(std::size_t self, const TChangeRec& change,
                                               const HexText& present) const {
    std::vector<int32_t> patches;
    const ByteRange range = RangeOf(change.Offset, present.size());
    // Writes that begin before the range ends, walked back while one of them may still reach into it.
    auto i = static_cast<std::size_t>(
        std::lower_bound(m_writes.begin(), m_writes.end(), range.End,
                         [](const Write& write, int64_t end) { return write.Begin < end; }) -
        m_writes.begin());
    // With those three writes and the range [50,60), the walk starts at [30,40), skips it and
    // [10,20) because they end before 50, and still arrives at [0,100).
    while (i > 0 && m_reachEnd[i - 1] > range.Begin) {
        const Write& write = m_writes[--i];
        if (write.End <= range.Begin || static_cast<std::size_t>(write.Patch) == self) continue;
        const int64_t from = std::max(write.Begin, range.Begin);
        const int64_t to = std::min(write.End, range.End);
        bool matches = true;
        for (int64_t at = from; at < to && matches; ++at)
            matches = SameHexByte(write.Change->To, static_cast<std::size_t>(at - write.Begin), present,
                                  static_cast<std::size_t>(at - range.Begin));
        if (matches) patches.push_back(write.Patch);
    }
    // The walk goes by offset and may meet several writes of one patch; unique drops only
    // neighbours, so the sort must come first.
    std::sort(patches.begin(), patches.end());
    patches.erase(std::unique(patches.begin(), patches.end()), patches.end());
    return patches;
}

PatchCheck CheckPatch(const std::vector<TPatchRec>& patches, std::size_t index, PresentBytes& present,
                      const InstalledWrites& installed) {
    const TPatchRec& patch = patches.at(index);
    PatchCheck check;
    ForEachWrittenChange(patch, [&](const TChangeRec& change) {
        ChangeCheck& item = check.Items.emplace_back();
        item.Change = &change;
        item.Present = present.At(change);
        item.Status = StatusOf(change, item.Present);
        if (item.Status == ChangeStatus::Other) item.InTheWay = installed.InTheWay(index, change, item.Present);
    });
    // The state from the bytes just read for the written changes, and from the source for the rest.
    ItemsThenSource replay(check.Items, present);
    // replay refers to check.Items, so no item may be added until the summary is done.
    check.Summary = SummarizePatch(patch, replay);
    return check;
}

}  // namespace tessolan
