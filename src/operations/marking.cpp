#include "operations/marking.h"

#include <algorithm>

#include "text/texts.h"

namespace tessolan {

bool WantedState(const TPatchRec& patch) noexcept { return patch.Installed != patch.Pending; }

bool MarkFromChecks(Catalogue& catalogue, std::span<const PatchesRowCheck> rows) {
    bool anySet = false;
    for (const PatchesRowCheck& row : rows) {
        TPatchRec& patch = catalogue.PatchRecs.at(static_cast<std::size_t>(row.PatchIndex));
        patch.Pending = row.Checked != patch.Installed;
        anySet = anySet || patch.Pending;
    }
    return anySet;
}

bool InvertPending(Catalogue& catalogue, int32_t patchIndex) {
    TPatchRec& patch = catalogue.PatchRecs.at(static_cast<std::size_t>(patchIndex));
    patch.Pending = !patch.Pending;
    return AnyPending(catalogue);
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
        label.Text = texts::kNotInstalledText;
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
