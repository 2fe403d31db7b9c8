#include "operations/apply.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "firmware/hex_bytes.h"
#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan {

namespace {

// The changes of a data block in write order: its own, then those of each resource pack.
template <typename Block, typename Fn>
void ForEachChange(Block& block, Fn&& fn) {
    for (auto& change : block.Changes) fn(change);
    for (auto& pack : block.Respacks)
        for (auto& change : pack.Changes) fn(change);
}

// Before an installation: the bytes last read must be the patch's undo data. Only the first data
// block's own changes count; the firmware is not read again.
bool UndoDataMatches(const TPatchRec& patch) {
    if (patch.Data.empty()) return true;
    const auto& changes = patch.Data.front().Changes;
    return std::all_of(changes.begin(), changes.end(),
                       [](const TChangeRec& change) { return EqualNoCase(change.Current, change.From); });
}

// Offset and bytes of every write of a patch, decoded up front so that a text that is not
// hexadecimal fails the patch before anything is written.
std::vector<std::pair<int32_t, std::string>> DecodeWrites(const TPatchRec& patch) {
    std::vector<std::pair<int32_t, std::string>> writes;
    if (patch.Data.empty()) return writes;
    ForEachChange(patch.Data.front(), [&](const TChangeRec& change) {
        std::string bytes = DecodeHexBytes(patch.Installed ? change.From : change.To);
        if (!bytes.empty()) writes.emplace_back(change.Offset, std::move(bytes));
    });
    return writes;
}

void ReadChanges(FirmwareFile& firmware, TPatchRec& patch) {
    for (TDataRec& block : patch.Data)
        ForEachChange(block, [&](TChangeRec& change) {
            change.Current = ReadHexBytes(firmware, change.Offset, HexByteCount(change.To));
        });
}

}  // namespace

std::string UndoMismatchText(const TPatchRec& patch) {
    return std::string(texts::kUndoMismatchBefore) + patch.Title + std::string(texts::kUndoMismatchAfter);
}

std::string WriteFailedText(const TPatchRec& patch) {
    return std::string(texts::kWriteFailedBefore) + patch.Title + std::string(texts::kWriteFailedAfter);
}

bool WritePatch(FirmwareFile& firmware, const TPatchRec& patch, std::string* failure) {
    try {
        for (const auto& [offset, bytes] : DecodeWrites(patch)) firmware.WriteRaw(offset, bytes);
        return true;
    } catch (const std::exception& e) {
        if (failure) *failure = e.what();
        return false;
    }
}

bool WritePatch(const std::filesystem::path& firmwarePath, const TPatchRec& patch, std::string* failure) {
    try {
        const auto writes = DecodeWrites(patch);
        FirmwareFile firmware = FirmwareFile::Open(firmwarePath);
        for (const auto& [offset, bytes] : writes) firmware.WriteRaw(offset, bytes);
        firmware.Close();
        return true;
    } catch (const std::exception& e) {
        if (failure) *failure = e.what();
        return false;
    }
}

void RefreshInstalled(Catalogue& catalogue, FirmwareFile& firmware) {
    for (TPatchRec& patch : catalogue.PatchRecs) {
        // A patch whose reading fails keeps its Installed: half-read bytes prove nothing.
        ReadChanges(firmware, patch);
        CheckSetted(patch);
    }
}

void RefreshInstalled(Catalogue& catalogue, const std::filesystem::path& firmwarePath) {
    FirmwareFile firmware = FirmwareFile::Open(firmwarePath);
    RefreshInstalled(catalogue, firmware);
    firmware.Close();
}

std::vector<PatchApplyResult> Apply(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                                    ApplyQuestions& questions) {
    std::vector<PatchApplyResult> results;
    // One exclusive open for the whole Apply, so no other program writes between our patches and
    // the refresh; closed quietly on a failure that leaves here.
    std::optional<FirmwareFile> firmware;
    for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
        TPatchRec& patch = catalogue.PatchRecs[i];
        if (!patch.Pending) continue;
        PatchApplyResult& result = results.emplace_back();
        result.PatchIndex = static_cast<int32_t>(i);
        if (!patch.Installed && !UndoDataMatches(patch) && !questions.AskContinueInstall(UndoMismatchText(patch))) {
            result.Outcome = ApplyOutcome::Skipped;
            continue;
        }
        bool written = false;
        try {
            if (!firmware) firmware.emplace(FirmwareFile::Open(firmwarePath));
            written = WritePatch(*firmware, patch, &result.Failure);
        } catch (const std::exception& e) {
            result.Failure = e.what();
        }
        if (written) {
            patch.Installed = !patch.Installed;
            patch.Pending = false;
            result.Outcome = ApplyOutcome::Written;
        } else {
            result.Outcome = ApplyOutcome::Failed;
            questions.ReportFailure(WriteFailedText(patch));
        }
    }
    if (!firmware) firmware.emplace(FirmwareFile::Open(firmwarePath));
    RefreshInstalled(catalogue, *firmware);
    firmware->Close();
    return results;
}

}  // namespace tessolan
