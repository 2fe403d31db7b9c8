#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "catalogue/catalogue.h"
#include "operations/rgb_color.h"

namespace tessolan {

// One row of the group list as the marking sees it: its patch and its check box.
struct PatchesRowCheck {
    int32_t PatchIndex = 0;
    bool Checked = false;
};

// The state the user wants: Installed exclusive-or Pending; the check boxes show it.
bool WantedState(const TPatchRec& patch) noexcept;

// After a mouse release on a row's check box: every listed row's patch gets Pending when its row's
// check state differs from Installed, else loses it; patches without a row keep theirs.
// Returns whether Button2 is enabled: true when some listed row set Pending.
bool MarkFromChecks(Catalogue& catalogue, std::span<const PatchesRowCheck> rows);

// Inverts Pending of one patch (the state label's click). Returns whether Button2 is enabled:
// true when any patch of the catalogue is pending.
bool InvertPending(Catalogue& catalogue, int32_t patchIndex);

bool AnyPending(const Catalogue& catalogue) noexcept;

// Text (Windows-1251) and font colour of the state label for a patch.
struct StateLabel {
    std::string Text;
    RgbColor Color;
};
StateLabel PatchStateLabel(const TPatchRec& patch);

}  // namespace tessolan
