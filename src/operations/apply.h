#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "firmware/firmware_file.h"
#include "operations/apply_questions.h"

namespace tessolan {

// Writes one patch into the firmware: the From bytes of every change of its first data block (its
// own changes, then those of its resource packs) when it is installed, the To bytes when not.
// Every text is checked first, so a text that is not hexadecimal writes nothing; each change is
// then one positioned write, and the file is flushed and closed before true is returned.
// Returns false on any failure, with its text in *failure when given; bytes written before an
// input/output failure stay written.
bool WritePatch(const std::filesystem::path& firmwarePath, const TPatchRec& patch,
                std::string* failure = nullptr);
// The same into a file the caller holds open (and flushes by closing it); false on failure.
bool WritePatch(FirmwareFile& firmware, const TPatchRec& patch, std::string* failure = nullptr);

// Reads Current of every change of every data block of every patch again and sets Installed by
// CheckSetted, so the flags equal those of a fresh build. A failure closes the file and throws
// InOutError: the patch being read and those after it keep their previous Installed (the changes
// read before the failure hold their new Current).
void RefreshInstalled(Catalogue& catalogue, const std::filesystem::path& firmwarePath);
// The same from a file the caller holds open; the file stays open on failure.
void RefreshInstalled(Catalogue& catalogue, FirmwareFile& firmware);

// What Apply did with one pending patch.
enum class ApplyOutcome { Written, Skipped, Failed };
struct PatchApplyResult {
    int32_t PatchIndex = 0;
    ApplyOutcome Outcome = ApplyOutcome::Written;
    std::string Failure;  // the failure's own text when Failed
};

// Applies every pending change: for every pending patch in index order, the undo-data check before an
// installation (Current against From of the first data block's changes, letter case ignored; a
// mismatch asks, and No skips the patch, which stays marked), WritePatch, then Installed inverted
// and Pending cleared, or the failure reported with the patch left marked. Ends with
// RefreshInstalled, whose failure propagates (the results are lost; the caller shows the text).
// The firmware is opened once for the writes and the refresh (a failed open fails only the patch
// that needed it) and flushed before Apply returns.
std::vector<PatchApplyResult> Apply(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                                    ApplyQuestions& questions);

// The question text for a patch whose undo data differ, and the failed-write report.
std::string UndoMismatchText(const TPatchRec& patch);
std::string WriteFailedText(const TPatchRec& patch);

}  // namespace tessolan
