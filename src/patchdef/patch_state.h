#pragma once

#include <cstddef>
#include <cstdint>

#include "patchdef/patch_rec.h"

namespace tessolan {

// What "installed", "partial" and "the changes a patch writes" mean, in one place: the catalogue's
// installed flag, the check, Apply, the conflicts and both front ends ask here.

// The changes an installation writes, in the order it writes them: the first data block's own
// changes, then those of each of its resource packs. Nothing for a patch without data blocks.
template <typename Patch, typename Fn>
void ForEachWrittenChange(Patch& patch, Fn&& fn) {
    if (patch.Data.empty()) return;
    auto& block = patch.Data.front();
    for (auto& change : block.Changes) fn(change);
    for (auto& pack : block.Respacks)
        for (auto& change : pack.Changes) fn(change);
}

// Every change of every data block (own, then resource packs'), the ones the installed state is
// read from.
template <typename Patch, typename Fn>
void ForEachChange(Patch& patch, Fn&& fn) {
    for (auto& block : patch.Data) {
        for (auto& change : block.Changes) fn(change);
        for (auto& pack : block.Respacks)
            for (auto& change : pack.Changes) fn(change);
    }
}

// The byte range of a hex byte text written at offset: [Begin, End), wide enough never to overflow.
struct ByteRange {
    int64_t Begin = 0;
    int64_t End = 0;
};

inline ByteRange RangeOf(int32_t offset, std::size_t hexLength) {
    return {offset, int64_t{offset} + static_cast<int64_t>(hexLength / 2)};
}

// Where the bytes now in the firmware come from, one change at a time.
class PresentBytes {
public:
    virtual ~PresentBytes() = default;
    // The bytes at the change's Offset, as many as its To describes, as upper-case hex text. The
    // reference stays valid until the next call. A source that reads may throw its failure (InOutError).
    virtual const HexText& At(const TChangeRec& change) = 0;
};

// The Current texts of the records, as the build or the last refresh read them.
class RecordedBytes final : public PresentBytes {
public:
    const HexText& At(const TChangeRec& change) override { return change.Current; }
};

// What the firmware holds where one change writes.
enum class ChangeStatus {
    Patched,   // its To bytes (letter case ignored)
    Original,  // its From bytes, and not its To bytes
    Other,     // neither
};

enum class PatchState {
    Installed,     // every change of every data block holds its To bytes (the installed-state rule)
    NotInstalled,  // not installed, and no written change holds To bytes that differ from its From
    Partial,       // not installed, but some written change holds To bytes that differ from its From
};

ChangeStatus StatusOf(const TChangeRec& change, const HexText& present);

// A written change that holds its To bytes where they differ from its From: a part of the patch
// that is there, and that a removal of what is present gives back.
bool IsPresentChange(const TChangeRec& change, const HexText& present);

// A patch's state and how many of its written changes are Patched.
struct PatchSummary {
    PatchState State = PatchState::NotInstalled;
    int32_t Patched = 0;
    int32_t Changes = 0;
};

// Reads every change of every data block once from present. Failures of the source propagate.
PatchSummary SummarizePatch(const TPatchRec& patch, PresentBytes& present);
// The same from the Current texts the last read left.
PatchSummary SummarizeRecorded(const TPatchRec& patch);

// The installed-state rule on the Current texts: every change of every data block holds its To.
bool HoldsEveryChange(const TPatchRec& patch);

// The written changes, and those of them whose Current is present (IsPresentChange).
int32_t CountChanges(const TPatchRec& patch);
int32_t CountPresentChanges(const TPatchRec& patch);

}  // namespace tessolan
