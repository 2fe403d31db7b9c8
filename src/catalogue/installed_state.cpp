/*
 * Stores the outcome of HoldsEveryChange in the patch, replacing its earlier flag.
 */
#include "catalogue/installed_state.h"

#include "patchdef/patch_state.h"

namespace tessolan {

void CheckSetted(TPatchRec& patch) {
    patch.Installed = HoldsEveryChange(patch);
}

}  // namespace tessolan
