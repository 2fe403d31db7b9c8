#include "outcome_text.h"

#include "cli_context.h"
#include "operations/marking.h"

namespace tessolan::cli {

std::string OutcomeWord(const PatchApplyResult& result, bool install) {
    const bool options = result.What == PatchChange::Options;
    switch (result.Outcome) {
    case ApplyOutcome::Written:
        return options ? "options set" : result.What == PatchChange::Remove ? "removed" : "installed";
    case ApplyOutcome::Unchanged:
        return options ? "options already set" : install ? "already installed" : "already removed";
    case ApplyOutcome::Skipped: return "skipped";
    case ApplyOutcome::Failed: return "failed";
    }
    return {};
}

std::string SkipReasonText(const PatchApplyResult& result, const Catalogue& catalogue) {
    switch (result.Skip) {
    case SkipReason::UndoData: return " (undo data differ)";
    case SkipReason::IdentificationBytes: return " (it would overwrite the bytes that identify the firmware)";
    case SkipReason::Conflict:
        return std::string(result.Conflict.WithInstalled ? " (conflicts with the installed patch "
                                                         : " (conflicts with the marked patch ") +
               Describe(catalogue, static_cast<std::size_t>(result.Conflict.With)) + ")";
    }
    return {};
}

std::string OutcomeLine(const PatchApplyResult& result, const Catalogue& catalogue, bool install,
                        const std::filesystem::path& firmware) {
    const auto index = static_cast<std::size_t>(result.PatchIndex);
    std::string line = OutcomeWord(result, install) + ": " + Describe(catalogue, index);
    switch (result.Outcome) {
    case ApplyOutcome::Written:
        if (result.PresentChanges >= 0)
            line += " (was partly installed: " + std::to_string(result.PresentChanges) + " of " +
                    std::to_string(result.TotalChanges) + " changes)";
        if (result.What != PatchChange::Options) {
            const bool installed = result.What == PatchChange::Install;
            if (!InWantedState(catalogue.PatchRecs[index], installed))
                line += std::string(" (but the bytes read back do not show it ") +
                        (installed ? "installed" : "removed") + ")";
        }
        break;
    case ApplyOutcome::Unchanged: break;
    case ApplyOutcome::Skipped: line += SkipReasonText(result, catalogue); break;
    case ApplyOutcome::Failed: line += ": could not write it: " + FailureLine(result.Failure, firmware); break;
    }
    return line;
}

}  // namespace tessolan::cli
