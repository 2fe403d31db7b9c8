#include "analysis/change_check.h"

#include <algorithm>
#include <limits>

#include "analysis/hex_compare.h"
#include "analysis/written_changes.h"
#include "firmware/firmware_file.h"

namespace tessolan {

namespace {

int32_t ToByteCount(const TChangeRec& change) {
    return static_cast<int32_t>(std::min<std::size_t>(change.To.size() / 2, std::numeric_limits<int32_t>::max()));
}

// Every change of the data blocks after the first holds its To bytes. The first block is what
// the callers walk themselves; the installed-state rule looks at every block.
bool LaterBlocksPatched(const TPatchRec& patch, PresentBytes& present) {
    bool patched = true;
    for (std::size_t b = 1; b < patch.Data.size(); ++b) {
        const TDataRec& block = patch.Data[b];
        for (const TChangeRec& change : block.Changes) patched = SameHexText(change.To, present.At(change)) && patched;
        for (const TRespackRec& pack : block.Respacks)
            for (const TChangeRec& change : pack.Changes)
                patched = SameHexText(change.To, present.At(change)) && patched;
    }
    return patched;
}

// Counts one written change into the summary and the two flags that decide the state.
void Count(PatchSummary& summary, bool& allPatched, bool& somePatchedChange, const TChangeRec& change,
           ChangeStatus status) {
    ++summary.Changes;
    if (status != ChangeStatus::Patched) {
        allPatched = false;
        return;
    }
    ++summary.Patched;
    if (!SameHexText(change.To, change.From)) somePatchedChange = true;
}

PatchState StateFrom(bool installed, bool somePatchedChange) {
    if (installed) return PatchState::Installed;
    return somePatchedChange ? PatchState::Partial : PatchState::NotInstalled;
}

}  // namespace

const HexText& FirmwareBytes::At(const TChangeRec& change) {
    m_last = HexText::FromBytes(m_firmware.ReadRaw(change.Offset, ToByteCount(change)));
    return m_last;
}

ChangeStatus StatusOf(const TChangeRec& change, const HexText& present) {
    if (SameHexText(change.To, present)) return ChangeStatus::Patched;
    if (SameHexText(change.From, present)) return ChangeStatus::Original;
    return ChangeStatus::Other;
}

PatchSummary SummarizePatch(const TPatchRec& patch, PresentBytes& present) {
    PatchSummary summary;
    bool allPatched = true;
    bool somePatchedChange = false;
    ForEachWrittenChange(patch, [&](const TChangeRec& change) {
        Count(summary, allPatched, somePatchedChange, change, StatusOf(change, present.At(change)));
    });
    summary.State = StateFrom(LaterBlocksPatched(patch, present) && allPatched, somePatchedChange);
    return summary;
}

InstalledWrites::InstalledWrites(const std::vector<TPatchRec>& patches) {
    for (std::size_t p = 0; p < patches.size(); ++p) {
        if (!patches[p].Installed) continue;
        ForEachWrittenChange(patches[p], [&](const TChangeRec& change) {
            const ByteRange range = RangeOf(change.Offset, change.To.size());
            if (range.End > range.Begin)
                m_writes.push_back({range.Begin, range.End, static_cast<int32_t>(p), &change});
        });
    }
    std::sort(m_writes.begin(), m_writes.end(), [](const Write& a, const Write& b) { return a.Begin < b.Begin; });
    m_reachEnd.reserve(m_writes.size());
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
    std::sort(patches.begin(), patches.end());
    patches.erase(std::unique(patches.begin(), patches.end()), patches.end());
    return patches;
}

PatchCheck CheckPatch(const std::vector<TPatchRec>& patches, std::size_t index, PresentBytes& present,
                      const InstalledWrites& installed) {
    const TPatchRec& patch = patches.at(index);
    PatchCheck check;
    bool allPatched = true;
    bool somePatchedChange = false;
    ForEachWrittenChange(patch, [&](const TChangeRec& change) {
        ChangeCheck& item = check.Items.emplace_back();
        item.Change = &change;
        item.Present = present.At(change);
        item.Status = StatusOf(change, item.Present);
        if (item.Status == ChangeStatus::Other) item.InTheWay = installed.InTheWay(index, change, item.Present);
        Count(check.Summary, allPatched, somePatchedChange, change, item.Status);
    });
    check.Summary.State = StateFrom(LaterBlocksPatched(patch, present) && allPatched, somePatchedChange);
    return check;
}

}  // namespace tessolan
