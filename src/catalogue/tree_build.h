#pragma once

#include "catalogue/catalogue.h"

namespace tessolan {

// The tree passes of the build: fills RootNode (which must hold the root alone) with group, patch,
// icon-set and options nodes and the obsolete branch, sets ObsoleteNode when that branch is added,
// and sets Installed of every patch.
void BuildPatchTree(Catalogue& catalogue);

}  // namespace tessolan
