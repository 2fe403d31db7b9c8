#pragma once

#include <vector>

#include "patchdef/patch_rec.h"

namespace tessolan {

// One flag per patch: true when another patch with the same id or the same title (both compared
// upper-cased) has a greater upper-cased version (ordinal order). Linear in the number of patches.
std::vector<bool> FindObsoletePatches(const std::vector<TPatchRec>& patches);

}  // namespace tessolan
