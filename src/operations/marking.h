#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

// Marks each named patch whose state is not the one wanted (installed, or removed): a patch to
// remove that is not installed but has changes present is marked too, and listed in RemovePresent
// (only those changes are given back). The named patches already as wanted are listed in
// AlreadyDone. Patches not named keep their marks.
struct NamedMarks {
    std::vector<int32_t> RemovePresent;
    std::vector<int32_t> AlreadyDone;
};
NamedMarks MarkForState(Catalogue& catalogue, std::span<const int32_t> named, bool install);

// Installed, or removed with none of its changes left present.
bool InWantedState(const TPatchRec& patch, bool install);

void ClearMarks(Catalogue& catalogue) noexcept;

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
