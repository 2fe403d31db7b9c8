#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalogue/patch_filter.h"
#include "patchdef/patch_rec.h"

namespace tessolan {

enum class ConflictKind {
    WriteWrite,  // both write a common byte, with different values
    BreaksUndo,  // one writes a byte the other's From expects, with a different value
};

// Two patches of one catalogue that cannot both be installed cleanly. A < B.
struct PatchConflict {
    int32_t A = 0;
    int32_t B = 0;
    ConflictKind Kind = ConflictKind::WriteWrite;
    std::vector<int32_t> Offsets;  // where the kind holds, ascending, the first kMaxConflictOffsets
};

inline constexpr std::size_t kMaxConflictOffsets = 16;

// Every conflicting pair of patches once, ordered by A then B, found with one sweep over the
// written changes (ForEachWrittenChange) sorted by offset. A pair with both kinds is reported as
// WriteWrite. Bytes are compared as hex texts, letter case ignored; a change of a patch never
// conflicts with another change of the same patch.
std::vector<PatchConflict> FindConflicts(const std::vector<TPatchRec>& patches);

// For each of count patches, the other patches it conflicts with, ascending.
std::vector<std::vector<int32_t>> ConflictPartners(const std::vector<PatchConflict>& conflicts, std::size_t count);

// The facts the state filter needs, per patch: partly present (from the Current texts), and in a
// conflict of the list.
std::vector<PatchFacts> FindPatchFacts(const std::vector<TPatchRec>& patches,
                                       const std::vector<PatchConflict>& conflicts);

}  // namespace tessolan
