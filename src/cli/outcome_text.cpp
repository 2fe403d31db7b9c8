/*
 * Builds the line that tells what became of one patch. OutcomeLine starts with the word from
 * OutcomeWord and the patch's description, then adds a note that depends on the outcome: a partial
 * earlier state, a failed read-back, the skip reason or the write failure. The catalogue must be
 * the one the results index into.
 */
#include "outcome_text.h"

#include "cli_context.h"
#include "messages.h"
#include "session/views.h"

namespace tessolan::cli {

// A written patch is worded by its own change, so one removed during an install still reads
// "removed". An unchanged one is worded by install, the action asked for, unless only its options
// were concerned.
std::string OutcomeWord(const PatchApplyResult& result, bool install) {
    const bool options = result.What == PatchChange::Options;
    switch (result.Outcome) {
    case ApplyOutcome::Written:
        return options ? Tr("options set") : result.What == PatchChange::Remove ? Tr("removed") : Tr("installed");
    case ApplyOutcome::Unchanged:
        return options ? Tr("options already set") : install ? Tr("already installed") : Tr("already removed");
    case ApplyOutcome::Skipped: return Tr("skipped");
    case ApplyOutcome::Failed: return Tr("failed");
    }
    return {};
}

std::string SkipReasonText(const PatchApplyResult& result, const Catalogue& catalogue) {
    switch (result.Skip) {
    case SkipReason::UndoData: return ' ' + Tr("(undo data differ)");
    case SkipReason::IdentificationBytes: return ' ' + Tr("(it would overwrite the bytes that identify the firmware)");
    case SkipReason::Conflict: {
        // Conflict.With is an index into the catalogue and is read only for this reason.
        const std::string other = Describe(catalogue, static_cast<std::size_t>(result.Conflict.With));
        return ' ' + (result.Conflict.WithInstalled ? Tr("(conflicts with the installed patch %1)", {other})
                                                    : Tr("(conflicts with the marked patch %1)", {other}));
    }
    }
    return {};
}

std::string OutcomeLine(const PatchApplyResult& result, const Catalogue& catalogue, bool install,
                        const std::filesystem::path& firmware) {
    const auto index = static_cast<std::size_t>(result.PatchIndex);
    std::string line = OutcomeWord(result, install) + ": " + Describe(catalogue, index);
    switch (result.Outcome) {
    case ApplyOutcome::Written:
        // A negative PresentChanges means there is no partial state to tell. With 3 of 5 changes
        // present the line ends in "(was partly installed: 3 of 5 changes)".
        if (result.PresentChanges >= 0)
            line += ' ' + Tr("(was partly installed: %1 of %2 changes)",
                             {std::to_string(result.PresentChanges), std::to_string(result.TotalChanges)});
        if (result.What != PatchChange::Options) {
            const bool installed = result.What == PatchChange::Install;
            // Compares the record's present state with the change just made, so the catalogue must
            // have been refreshed after the write; a stale record would add this note to a good
            // result. Option changes are exempt, as they neither install nor remove.
            if (!InWantedState(catalogue.PatchRecs[index], installed))
                line += ' ' + (installed ? Tr("(but the bytes read back do not show it installed)")
                                         : Tr("(but the bytes read back do not show it removed)"));
        }
        break;
    case ApplyOutcome::Unchanged: break;
    case ApplyOutcome::Skipped: line += SkipReasonText(result, catalogue); break;
    case ApplyOutcome::Failed: line += ": " + Tr("could not write it: %1", {PatchFailureLine(result, firmware)}); break;
    }
    return line;
}

}  // namespace tessolan::cli
