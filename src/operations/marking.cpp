/*
 * Sets and reads the marks that tell an Apply what to change. Pending never names a direction: it
 * only says that Installed is to be inverted, so every function here derives install or remove
 * from the two flags together. Installed is read but not written here, and the labels and row
 * colours follow from the same flags.
 */
#include "operations/marking.h"

#include <algorithm>

#include "patchdef/patch_state.h"
#include "text/texts.h"

namespace tessolan {

bool WantedState(const TPatchRec& patch) noexcept {
    return patch.Installed != patch.Pending;
}

bool MarkFromChecks(Catalogue& catalogue, std::span<const PatchesRowCheck> rows) {
    bool anySet = false;
    for (const PatchesRowCheck& row : rows) {
        TPatchRec& patch = catalogue.PatchRecs.at(static_cast<std::size_t>(row.PatchIndex));
        // This solves WantedState for Pending: an installed patch with its tick removed gives
        // true, one still ticked gives false and so loses an earlier mark.
        patch.Pending = row.Checked != patch.Installed;
        anySet = anySet || patch.Pending;
    }
    return anySet;
}

bool InvertPending(Catalogue& catalogue, int32_t patchIndex) {
    TPatchRec& patch = catalogue.PatchRecs.at(static_cast<std::size_t>(patchIndex));
    patch.Pending = !patch.Pending;
    // The whole catalogue is searched, as clearing this mark may leave others standing.
    return AnyPending(catalogue);
}

NamedMarks MarkForState(Catalogue& catalogue, std::span<const int32_t> named, bool install) {
    NamedMarks marks;
    for (const int32_t index : named) {
        TPatchRec& patch = catalogue.PatchRecs.at(static_cast<std::size_t>(index));
        if (patch.Installed != install) {
            // The mark is set rather than inverted, so naming a patch twice does not cancel it.
            patch.Pending = true;
        } else if (!install && CountPresentChanges(patch) > 0) {
            patch.Pending = true;
            // Pending alone would read as an installation here, since the patch is not installed;
            // the list is what turns it into a removal and has to reach
            // ApplyOptions::RemovePresent.
            marks.RemovePresent.push_back(index);
        } else {
            marks.AlreadyDone.push_back(index);
        }
    }
    return marks;
}

bool InWantedState(const TPatchRec& patch, bool install) {
    // True in just the cases MarkForState puts under AlreadyDone: a patch that is not installed
    // but still has 2 changes present does not count as removed.
    return patch.Installed == install && (install || CountPresentChanges(patch) == 0);
}

void ClearMarks(Catalogue& catalogue) noexcept {
    for (TPatchRec& patch : catalogue.PatchRecs) patch.Pending = false;
}

bool AnyPending(const Catalogue& catalogue) noexcept {
    return std::any_of(catalogue.PatchRecs.begin(), catalogue.PatchRecs.end(),
                       [](const TPatchRec& patch) { return patch.Pending; });
}

StateLabel PatchStateLabel(const TPatchRec& patch) {
    StateLabel label;
    if (patch.Installed) {
        label.Text = texts::kInstalledText;
        if (patch.Pending) label.Text += texts::kRemoveSuffix;
        label.Color = kInstalledLabelColor;
    } else {
        // A patch partly present says how much of it is there.
        const PatchSummary summary = SummarizeRecorded(patch);
        // With 3 of 8 changes patched, the bracket holds 3 and 8 around kOutOf.
        label.Text = summary.State == PatchState::Partial
                         ? std::string(texts::kPartlyInstalledText) + " (" + std::to_string(summary.Patched) +
                               std::string(texts::kOutOf) + std::to_string(summary.Changes) + ")"
                         : std::string(texts::kNotInstalledText);
        if (patch.Pending) label.Text += texts::kApplySuffix;
        label.Color = kNotInstalledLabelColor;
    }
    return label;
}

RgbColor PatchRowColor(const TPatchRec& patch) noexcept {
    if (patch.Pending) return kPendingColor;  // an installed patch marked for removal too
    return patch.Installed ? kInstalledColor : kNormalColor;
}

}  // namespace tessolan
