#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "catalogue/catalogue.h"
#include "operations/rgb_color.h"

namespace tessolan {

// A listed patch as the marking sees it: its index and whether it is ticked (wanted installed).
struct PatchesRowCheck {
    int32_t PatchIndex = 0;
    bool Checked = false;
};

// The state the user wants: Installed exclusive-or Pending; a tick shows it.
bool WantedState(const TPatchRec& patch) noexcept;

// Marks from ticks: every listed patch gets Pending when its tick differs from Installed, else
// loses it; patches not listed keep theirs. Returns true when some listed patch is now pending.
bool MarkFromChecks(Catalogue& catalogue, std::span<const PatchesRowCheck> rows);

// Inverts Pending of one patch. Returns true when any patch of the catalogue is pending afterwards.
bool InvertPending(Catalogue& catalogue, int32_t patchIndex);

bool AnyPending(const Catalogue& catalogue) noexcept;

// The state text (Windows-1251) of a patch and the colour it is written in.
struct StateLabel {
    std::string Text;
    RgbColor Color;
};
StateLabel PatchStateLabel(const TPatchRec& patch);

// The background a listed patch is shown on: pending before installed, normal otherwise.
RgbColor PatchRowColor(const TPatchRec& patch) noexcept;

}  // namespace tessolan
