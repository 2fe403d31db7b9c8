#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "analysis/conflicts.h"
#include "catalogue/catalogue.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_id.h"
#include "firmware/journal.h"
#include "firmware/journaled_write.h"
#include "operations/apply_questions.h"

namespace tessolan {

// Writes one patch into the firmware, all or nothing, through the journal (WriteJournaled, after
// RecoverFirmware): the From bytes of every change of its first data block (its own changes, then
// those of its resource packs) when it is installed, the To bytes when not. Every text is checked
// first, so a text that is not hexadecimal writes nothing; the file is flushed and closed before
// true is returned. Returns false on any failure, with its text in *failure when given.
bool WritePatch(const std::filesystem::path& firmwarePath, const TPatchRec& patch,
                std::string* failure = nullptr);

// Reads Current of every change of every data block of every patch again and sets Installed by
// CheckSetted, so the flags equal those of a fresh build. A failure closes the file and throws
// InOutError: the patch being read and those after it keep their previous Installed (the changes
// read before the failure hold their new Current).
void RefreshInstalled(Catalogue& catalogue, const std::filesystem::path& firmwarePath);
// The same from a file the caller holds open; the file stays open on failure.
void RefreshInstalled(Catalogue& catalogue, FirmwareFile& firmware);

// What Apply did with one pending patch.
enum class ApplyOutcome { Written, Skipped, Failed };
enum class SkipReason { UndoData, IdentificationBytes, Conflict };  // which question was answered No
struct PatchApplyResult {
    int32_t PatchIndex = 0;
    ApplyOutcome Outcome = ApplyOutcome::Written;
    SkipReason Skip = SkipReason::UndoData;
    std::string Failure;  // the failure's own text when Failed
    // A removal of the present changes only (ApplyOptions::RemovePresent): how many changes held
    // their To bytes and got their From bytes back, of how many the patch has.
    int32_t PresentChanges = -1;
    int32_t TotalChanges = 0;
    // Only option values were written (ApplyOptions::OptionValues for a patch not pending).
    bool OptionsOnly = false;
    // The questions asked about this patch, in order, with the answers given.
    std::vector<std::pair<std::string, bool>> Questions;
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
    // The conflicts of the catalogue (FindConflicts): when given, a pending installation that
    // conflicts with another one or with an installed patch asks first (AskConflicts).
    const std::vector<PatchConflict>* Conflicts = nullptr;
    // The undo-data question adds where the bytes differ and which installed patches stand there.
    bool ExplainUndoMismatch = false;
    // A dry run when set: every step runs as for the real Apply (recovery, questions, decoding, the
    // journal's planning) except that the firmware is not written; the plan is recorded here and
    // the results and states are those the bytes would give once written.
    ApplyPlan* Plan = nullptr;
};

// Applies every pending change. The firmware is opened once, exclusively, for the whole Apply; a
// journal left by an interrupted action is rolled back first and reported. Then, before the first
// byte, for every pending patch in index order: the undo-data check before an installation (Current against
// From of the first data block's changes, letter case ignored; a mismatch asks, and No skips the
// patch, which stays marked), every text decoded, and the question when the patch would overwrite
// the identification bytes. The patches are then written through one journal (WriteJournaled),
// each all or nothing: Installed inverted and Pending cleared when written; a patch that starts
// past the end of the file or whose write failed is reported and stays marked, with nothing of it
// left in the file. Failures are reported in index order after the writes. Ends with
// RefreshInstalled, whose failure propagates (the results are lost; the caller shows the text), as
// does a journal that cannot be made (nothing written). A firmware that cannot be opened fails
// every pending patch with its text before the refresh fails too.
std::vector<PatchApplyResult> Apply(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                                    ApplyQuestions& questions, const ApplyOptions& options = {});

// The changes of the first data block (own, then resource packs') whose Current equals To (letter
// case ignored) where To and From differ: the part of a patch that is present.
int32_t CountPresentChanges(const TPatchRec& patch);
int32_t CountChanges(const TPatchRec& patch);

// The question text for a patch whose undo data differ, and the failed-write report.
std::string UndoMismatchText(const TPatchRec& patch);
std::string WriteFailedText(const TPatchRec& patch);
// The question before overwriting the identification bytes at offset.
std::string OverwriteIdentificationText(const TPatchRec& patch, int32_t offset);

}  // namespace tessolan
