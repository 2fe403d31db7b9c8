#pragma once

#include "patchdef/patch_rec.h"

namespace tessolan {

// Sets Installed from the present bytes of every change of every data block (upper-cased comparison).
void CheckSetted(TPatchRec& patch);

}  // namespace tessolan
