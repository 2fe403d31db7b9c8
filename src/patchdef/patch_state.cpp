/*
 * Judges how much of a patch is in the firmware by comparing the From and To of its changes with
 * the bytes present. SummarizePatch takes its counts from the first data block but needs the
 * changes of all blocks to call the patch installed; SummarizeRecorded runs it on the Current
 * texts. The last three functions answer narrower questions from the records alone.
 */
#include "patchdef/patch_state.h"

#include "patchdef/hex_compare.h"

namespace tessolan {

// To is compared first, so a change whose From equals its To is Patched when the bytes match, not
// Original.
ChangeStatus StatusOf(const TChangeRec& change, const HexText& present) {
    if (SameHexText(change.To, present)) return ChangeStatus::Patched;
    if (SameHexText(change.From, present)) return ChangeStatus::Original;
    return ChangeStatus::Other;
}

// A change with equal From and To is left out: taking it back would alter no byte.
bool IsPresentChange(const TChangeRec& change, const HexText& present) {
    return SameHexText(change.To, present) && !SameHexText(change.To, change.From);
}

PatchSummary SummarizePatch(const TPatchRec& patch, PresentBytes& present) {
    PatchSummary summary;
    bool allPatched = true;
    bool somePresent = false;
    ForEachWrittenChange(patch, [&](const TChangeRec& change) {
        ++summary.Changes;
        const HexText& bytes = present.At(change);
        if (StatusOf(change, bytes) != ChangeStatus::Patched) {
            allPatched = false;
            return;
        }
        ++summary.Patched;
        // The status is already Patched here, so this is the test of IsPresentChange without
        // comparing To with the bytes again.
        somePresent = somePresent || !SameHexText(change.To, change.From);
    });
    // The blocks after the first count for the installed state only; each is read all the same, so
    // a source that fails does so whatever the state.
    for (std::size_t b = 1; b < patch.Data.size(); ++b) {
        // Below, the comparison stands left of &&, so At still runs once allPatched is false.
        const TDataRec& block = patch.Data[b];
        for (const TChangeRec& change : block.Changes)
            allPatched = SameHexText(change.To, present.At(change)) && allPatched;
        for (const TRespackRec& pack : block.Respacks)
            for (const TChangeRec& change : pack.Changes)
                allPatched = SameHexText(change.To, present.At(change)) && allPatched;
    }
    // With three written changes of which one holds a differing To, the result is Partial, 1 of 3.
    // A patch without changes leaves allPatched true and counts as Installed.
    summary.State = allPatched ? PatchState::Installed : somePresent ? PatchState::Partial : PatchState::NotInstalled;
    return summary;
}

PatchSummary SummarizeRecorded(const TPatchRec& patch) {
    RecordedBytes recorded;
    return SummarizePatch(patch, recorded);
}

bool HoldsEveryChange(const TPatchRec& patch) {
    bool holds = true;
    // Stops comparing after the first mismatch, which is fine here because Current needs no read.
    ForEachChange(patch, [&](const TChangeRec& change) { holds = holds && SameHexText(change.To, change.Current); });
    return holds;
}

int32_t CountChanges(const TPatchRec& patch) {
    int32_t count = 0;
    ForEachWrittenChange(patch, [&](const TChangeRec&) { ++count; });
    return count;
}

int32_t CountPresentChanges(const TPatchRec& patch) {
    int32_t count = 0;
    ForEachWrittenChange(patch, [&](const TChangeRec& change) { count += IsPresentChange(change, change.Current); });
    return count;
}

}  // namespace tessolan
