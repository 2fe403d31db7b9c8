#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/conflicts.h"
#include "catalogue/catalogue.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_id.h"
#include "firmware/journal.h"
#include "firmware/journal_plan.h"
#include "firmware/journaled_write.h"
#include "operations/apply_conflicts.h"
#include "operations/apply_questions.h"
#include "patchdef/patch_state.h"

namespace tessolan {

// Reads Current of every change of every data block of every patch again and sets Installed by
// CheckSetted, so the flags equal those of a fresh build. A failure closes the file and throws
// InOutError: the patch being read and those after it keep their previous Installed (the changes
// read before the failure hold their new Current).
void RefreshInstalled(Catalogue& catalogue, const std::filesystem::path& firmwarePath);
// The same from a file the caller holds open; the file stays open on failure.
void RefreshInstalled(Catalogue& catalogue, FirmwareFile& firmware);

// What an action was to change in one patch.
enum class PatchChange { Install, Remove, Options };

// What became of it: written, already as wanted (nothing to write), skipped because a question was
// answered No, or failed (nothing of it left in the file).
enum class ApplyOutcome { Written, Unchanged, Skipped, Failed };
enum class SkipReason { UndoData, IdentificationBytes, Conflict };  // which question was answered No
struct PatchApplyResult {
    int32_t PatchIndex = 0;
    PatchChange What = PatchChange::Install;
    ApplyOutcome Outcome = ApplyOutcome::Written;
    SkipReason Skip = SkipReason::UndoData;
    ConflictSkip Conflict = {};  // Skip == Conflict: the patch it conflicts with
    // Failed while writing: the unit's result (why, where); Failed before (a text that is not
    // hexadecimal): Outcome Written and Failure the decoding's failure.
    UnitResult Write = {};
    std::string Failure = {};  // the failure's own text when Failed (UnitFailureText for a write's)
    // Failed before writing (a text that is not hexadecimal): the failure itself, for a front end
    // that words it in its own language.
    std::exception_ptr FailureCause = {};
    // A removal of the present changes only (ApplyOptions::RemovePresent): how many changes held
    // their To bytes and got their From bytes back, of how many the patch has.
    int32_t PresentChanges = -1;
    int32_t TotalChanges = 0;
    // The questions asked about this patch, in order, with the answers given.
    std::vector<std::pair<std::string, bool>> Questions = {};

    bool Written() const noexcept { return Outcome == ApplyOutcome::Written; }
};

// A dry run's record: for each patch that would be written, in index order, its ranges with the
// bytes there now and the bytes it would write.
struct PlannedPatch {
    int32_t PatchIndex = 0;
    std::vector<JournalRange> Writes;
};
struct ApplyPlan {
    std::vector<PlannedPatch> Patches;
};

// What an Apply's write changed, for the record kept with it (see CommitStep): the patches whose
// units were written, in index order, and what each had written.
struct WrittenPatch {
    int32_t PatchIndex = 0;
    PatchChange What = PatchChange::Install;
};
using ApplyCommit = std::function<void(FirmwareFile&, const JournalCommit&, const std::vector<WrittenPatch>&)>;

struct ApplyOptions {
    // The bytes that recognised the firmware: a patch that would write other bytes there asks first.
    IdentificationBytes Id;
    // Pending patches that are not installed but whose changes may be partly present: instead of
    // being installed, the changes that hold their To bytes get their From bytes back.
    std::vector<int32_t> RemovePresent;
    // Option values written in the same journal, per patch index: the shown values (see
    // OptionsShownValues). A pending patch's values join its own unit after its changes, so they
    // are written all or nothing with it and not at all when it is skipped; a patch that is not
    // pending gets a unit of its own. Every option of every patch is read back at the end.
    std::vector<std::pair<int32_t, std::vector<std::string>>> OptionValues;
    WriteHook Hook;  // test seam, see WriteJournaled
    // Called before the journal is removed, when anything was written (see CommitStep).
    ApplyCommit Commit;
    // Called before the journal is made, when anything is to be written (see PrepareStep).
    PrepareStep Prepare;
    // The conflicts of the catalogue (FindConflicts): when given, a pending installation that
    // conflicts with another one or with an installed patch asks first (AskConflicts).
    const std::vector<PatchConflict>* Conflicts = nullptr;
    // The undo-data question adds where the bytes differ and which installed patches stand there.
    bool ExplainUndoMismatch = false;
};

// What an Apply decided before its first byte: a result for every pending patch and every patch
// with option values, in index order, and the units to write, each all or nothing.
struct ApplyDecisions {
    std::vector<PatchApplyResult> Results;  // Skipped and Failed final; the others Written until written
    std::vector<WriteUnit> Units;
    std::vector<std::size_t> UnitOf;  // the result of each unit
};

// The first step of an Apply, on a firmware held open after its recovery; nothing is written.
// For every pending patch in index order: the conflict question (with options.Conflicts), the
// undo-data check before an installation (Current against From of the first data block's changes,
// letter case ignored; a mismatch asks, and No skips the patch, which stays marked), every text
// decoded (a text that is not hexadecimal fails the patch), and the question when the patch would
// overwrite the identification bytes.
ApplyDecisions DecideApply(Catalogue& catalogue, FirmwareFile& firmware, ApplyQuestions& questions,
                           const ApplyOptions& options);

// The second step: the decided units written through one journal (WriteJournaled). Each result
// becomes Written (Installed inverted, Pending cleared) or Failed (nothing of it left in the file,
// the patch stays marked, Report says so). A journal that cannot be made throws; nothing is written.
void WriteDecided(Catalogue& catalogue, FirmwareFile& firmware, const std::filesystem::path& firmwarePath,
                  ApplyDecisions& decisions, const WriteHook& hook = {}, const ApplyCommit& commit = {},
                  const PrepareStep& prepare = {});
// The same step for a dry run: the journal planned instead of written. The results and the flags are
// those the write would give; returns what would be written.
JournalPlan PlanDecided(Catalogue& catalogue, FirmwareFile& firmware, ApplyDecisions& decisions, ApplyPlan& plan);

// The last step: every patch's Installed from the bytes now in the firmware (or, after a dry run,
// as plan would leave them) and, when options were written, every option read back. A failure
// propagates (see RefreshInstalled).
void RefreshAfterApply(Catalogue& catalogue, FirmwareFile& firmware, const ApplyOptions& options,
                       const JournalPlan* plan = nullptr);

// The three steps on a firmware held open after its recovery, which stays open.
std::vector<PatchApplyResult> Apply(Catalogue& catalogue, FirmwareFile& firmware,
                                    const std::filesystem::path& firmwarePath, ApplyQuestions& questions,
                                    const ApplyOptions& options = {});
// A dry run: the decisions and the plan without the write; the catalogue ends as the write would
// leave it.
std::vector<PatchApplyResult> DryRunApply(Catalogue& catalogue, FirmwareFile& firmware, ApplyQuestions& questions,
                                          const ApplyOptions& options, ApplyPlan& plan);

// The question text for a patch whose undo data differ.
std::string UndoMismatchText(const TPatchRec& patch);
// The question before overwriting the identification bytes at offset.
std::string OverwriteIdentificationText(const TPatchRec& patch, int32_t offset);

}  // namespace tessolan
