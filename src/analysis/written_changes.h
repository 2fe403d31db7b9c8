#pragma once

#include <cstdint>

#include "patchdef/patch_rec.h"

namespace tessolan {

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

// The byte range of a hex byte text written at offset: [Begin, End), wide enough never to overflow.
struct ByteRange {
    int64_t Begin = 0;
    int64_t End = 0;
};

inline ByteRange RangeOf(int32_t offset, std::size_t hexLength) {
    return {offset, int64_t{offset} + static_cast<int64_t>(hexLength / 2)};
}

}  // namespace tessolan
