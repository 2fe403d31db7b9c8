#include "analysis/conflicts.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "patchdef/hex_compare.h"
#include "patchdef/patch_state.h"

namespace tessolan {

namespace {

// One side of a written change: the bytes it writes (To) or the bytes its undo data expect (From).
// Kept small: a large collection has hundreds of thousands of them.
struct Span {
    int64_t Begin;
    int64_t End;
    const HexText* Text;  // the hex text, 2 * (End - Begin) digits at least
    int32_t Patch;
    bool Writes;  // To rather than From
};

// The first kMaxConflictOffsets offsets of one kind, ascending.
class OffsetList {
public:
    bool Full() const { return m_offsets.size() == kMaxConflictOffsets; }
    bool Empty() const { return m_offsets.empty(); }
    // False when the list is full and offset comes after all it holds: so do all larger ones.
    bool Add(int64_t offset) {
        if (Full() && offset >= m_offsets.back()) return false;
        const auto at = std::lower_bound(m_offsets.begin(), m_offsets.end(), offset);
        if (at != m_offsets.end() && *at == offset) return true;
        m_offsets.insert(at, offset);
        if (m_offsets.size() > kMaxConflictOffsets) m_offsets.pop_back();
        return true;
    }
    std::vector<int32_t> Offsets() const { return {m_offsets.begin(), m_offsets.end()}; }

private:
    std::vector<int64_t> m_offsets;
};

struct PairOffsets {
    OffsetList WriteWrite;
    OffsetList BreaksUndo;
};

// Records the offsets of the overlap of a and b where their bytes differ.
void CompareOverlap(const Span& a, const Span& b, OffsetList& list) {
    const int64_t from = std::max(a.Begin, b.Begin);
    const int64_t to = std::min(a.End, b.End);
    if (SameHexBytesAsWritten(*a.Text, static_cast<std::size_t>(from - a.Begin), *b.Text,
                              static_cast<std::size_t>(from - b.Begin), static_cast<std::size_t>(to - from)))
        return;
    for (int64_t at = from; at < to; ++at) {
        if (SameHexByte(*a.Text, static_cast<std::size_t>(at - a.Begin), *b.Text,
                        static_cast<std::size_t>(at - b.Begin)))
            continue;
        if (!list.Add(at)) return;
    }
}

std::vector<Span> CollectSpans(const std::vector<TPatchRec>& patches) {
    std::size_t changes = 0;
    for (const TPatchRec& patch : patches) ForEachWrittenChange(patch, [&](const TChangeRec&) { ++changes; });
    std::vector<Span> spans;
    spans.reserve(2 * changes);
    for (std::size_t p = 0; p < patches.size(); ++p) {
        ForEachWrittenChange(patches[p], [&](const TChangeRec& change) {
            const auto patch = static_cast<int32_t>(p);
            const ByteRange to = RangeOf(change.Offset, change.To.size());
            if (to.End > to.Begin) spans.push_back({to.Begin, to.End, &change.To, patch, true});
            const ByteRange from = RangeOf(change.Offset, change.From.size());
            if (from.End > from.Begin) spans.push_back({from.Begin, from.End, &change.From, patch, false});
        });
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.Begin < b.Begin; });
    return spans;
}

}  // namespace

std::vector<PatchConflict> FindConflicts(const std::vector<TPatchRec>& patches) {
    const std::vector<Span> spans = CollectSpans(patches);
    std::map<std::pair<int32_t, int32_t>, PairOffsets> pairs;
    // The spans that reach past the start of the current one; every one of them overlaps it.
    std::vector<const Span*> open;
    for (const Span& span : spans) {
        std::erase_if(open, [&](const Span* other) { return other->End <= span.Begin; });
        for (const Span* other : open) {
            if (other->Patch == span.Patch || (!other->Writes && !span.Writes)) continue;
            PairOffsets& found = pairs[std::minmax(other->Patch, span.Patch)];
            CompareOverlap(*other, span, other->Writes && span.Writes ? found.WriteWrite : found.BreaksUndo);
        }
        open.push_back(&span);
    }

    std::vector<PatchConflict> conflicts;
    for (const auto& [pair, found] : pairs) {
        if (found.WriteWrite.Empty() && found.BreaksUndo.Empty()) continue;
        const bool writeWrite = !found.WriteWrite.Empty();
        conflicts.push_back({pair.first, pair.second, writeWrite ? ConflictKind::WriteWrite : ConflictKind::BreaksUndo,
                             (writeWrite ? found.WriteWrite : found.BreaksUndo).Offsets()});
    }
    return conflicts;
}

std::vector<std::vector<int32_t>> ConflictPartners(const std::vector<PatchConflict>& conflicts, std::size_t count) {
    std::vector<std::vector<int32_t>> partners(count);
    for (const PatchConflict& conflict : conflicts) {
        partners.at(static_cast<std::size_t>(conflict.A)).push_back(conflict.B);
        partners.at(static_cast<std::size_t>(conflict.B)).push_back(conflict.A);
    }
    for (auto& list : partners) std::sort(list.begin(), list.end());
    return partners;
}

std::vector<PatchFacts> FindPatchFacts(const std::vector<TPatchRec>& patches,
                                       const std::vector<PatchConflict>& conflicts) {
    std::vector<PatchFacts> facts(patches.size());
    for (std::size_t i = 0; i < patches.size(); ++i)
        facts[i].Partial = SummarizeRecorded(patches[i]).State == PatchState::Partial;
    const std::vector<std::vector<int32_t>> partners = ConflictPartners(conflicts, patches.size());
    for (std::size_t i = 0; i < patches.size() && i < partners.size(); ++i) facts[i].Conflicts = !partners[i].empty();
    return facts;
}

}  // namespace tessolan
