#include "operations/apply.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>

#include "catalogue/installed_state.h"
#include "catalogue/present_bytes.h"
#include "firmware/hex_bytes.h"
#include "firmware/journal.h"
#include "text/errors.h"
#include "operations/apply_conflicts.h"
#include "firmware/journal_plan.h"
#include "operations/patch_options.h"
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
WriteUnit DecodeWrites(const TPatchRec& patch) {
    WriteUnit writes;
    if (patch.Data.empty()) return writes;
    ForEachChange(patch.Data.front(), [&](const TChangeRec& change) {
        std::string bytes = DecodeHexBytes(patch.Installed ? change.From : change.To);
        if (!bytes.empty()) writes.push_back({change.Offset, std::move(bytes)});
    });
    return writes;
}

bool IsPresent(const TChangeRec& change, const HexText& current) {
    return EqualNoCase(current, change.To) && !EqualNoCase(change.To, change.From);
}

// The From bytes of the changes that hold their To bytes in the firmware now.
WriteUnit DecodePresentRemovals(FirmwareFile& firmware, const TPatchRec& patch, int32_t& present) {
    WriteUnit writes;
    present = 0;
    if (patch.Data.empty()) return writes;
    ForEachChange(patch.Data.front(), [&](const TChangeRec& change) {
        HexText current;
        try {
            current = HexText::FromBytes(firmware.ReadRaw(change.Offset, HexByteCount(change.To)));
        } catch (const InOutError&) {
            return;  // past the end: certainly not present
        }
        if (!IsPresent(change, current)) return;
        ++present;
        std::string bytes = DecodeHexBytes(change.From);
        if (!bytes.empty()) writes.push_back({change.Offset, std::move(bytes)});
    });
    return writes;
}

// The first write of the unit that would put other bytes over the identification text, or null.
const WriteRange* OverwritesIdentification(const WriteUnit& unit, const IdentificationBytes& id,
                                           const std::string& idBytes) {
    if (id.Length <= 0 || idBytes.size() != static_cast<std::size_t>(id.Length)) return nullptr;
    const int64_t idEnd = int64_t{id.Offset} + id.Length;
    for (const WriteRange& range : unit) {
        const int64_t from = std::max<int64_t>(range.Offset, id.Offset);
        const int64_t to = std::min<int64_t>(int64_t{range.Offset} + static_cast<int64_t>(range.Bytes.size()), idEnd);
        for (int64_t p = from; p < to; ++p)
            if (range.Bytes[static_cast<std::size_t>(p - range.Offset)] != idBytes[static_cast<std::size_t>(p - id.Offset)])
                return &range;
    }
    return nullptr;
}

// Asks through ask and keeps the question and its answer with the patch's result.
template <typename Ask>
bool Asked(PatchApplyResult& result, std::string text, Ask&& ask) {
    const bool answer = ask(text);
    result.Questions.emplace_back(std::move(text), answer);
    return answer;
}

std::string Hex(int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
    return buffer;
}

// read(offset, count) gives the hex text of the bytes there.
template <typename Read>
void RefreshWith(std::span<TPatchRec> patches, Read&& read) {
    for (TPatchRec& patch : patches) {
        // A patch whose reading fails keeps its Installed: half-read bytes prove nothing.
        for (TDataRec& block : patch.Data)
            ForEachChange(block, [&](TChangeRec& change) { change.Current = read(change.Offset, HexByteCount(change.To)); });
        CheckSetted(patch);
    }
}

// A dry run's refresh reads the file as the plan would leave it. One pass reads the file as it is;
// the changes the plan writes over are then read through it, and so is every change from the first
// one the pass could not read on (the plan may extend the file), change by change as before.
void RefreshAfterPlan(Catalogue& catalogue, FirmwareFile& firmware, const PlanOverlay& plan) {
    std::vector<TPatchRec>& patches = catalogue.PatchRecs;
    const auto read = [&](int32_t offset, int32_t count) { return ReadHexAfterPlan(firmware, plan, offset, count); };
    const auto unread = ReadPresentBytes(firmware, patches, false, BuildSettings{});
    const std::size_t passed = unread ? unread->Index : patches.size();
    for (std::size_t i = 0; i < passed; ++i) {
        for (TDataRec& block : patches[i].Data)
            ForEachChange(block, [&](TChangeRec& change) {
                const int32_t count = HexByteCount(change.To);
                if (plan.Touches(change.Offset, count)) change.Current = read(change.Offset, count);
            });
        CheckSetted(patches[i]);
    }
    RefreshWith(std::span(patches).subspan(passed), read);
}

// The write step of an Apply: the journaled write, or for a dry run its plan only.
std::vector<UnitResult> WriteOrPlan(FirmwareFile& firmware, const std::filesystem::path& firmwarePath,
                                    const std::vector<WriteUnit>& units, const std::vector<PatchApplyResult>& results,
                                    const std::vector<std::size_t>& unitOf, const ApplyOptions& options,
                                    JournalPlan& plan) {
    if (!options.Plan) return WriteJournaled(firmware, firmwarePath, units, options.Hook);
    plan = PlanJournaled(firmware, units);
    for (std::size_t u = 0; u < units.size(); ++u)
        if (plan.Results[u].Outcome == UnitOutcome::Written)
            options.Plan->Patches.push_back({results[unitOf[u]].PatchIndex, PlannedRanges(plan, units, u)});
    return plan.Results;
}

}  // namespace

std::string UndoMismatchText(const TPatchRec& patch) {
    return std::string(texts::kUndoMismatchBefore) + patch.Title + std::string(texts::kUndoMismatchAfter);
}

std::string WriteFailedText(const TPatchRec& patch) {
    return std::string(texts::kWriteFailedBefore) + patch.Title + std::string(texts::kWriteFailedAfter);
}

std::string OverwriteIdentificationText(const TPatchRec& patch, int32_t offset) {
    return std::string(texts::kIdBytesBefore) + patch.Title + std::string(texts::kIdBytesMiddle) + Hex(offset) +
           std::string(texts::kIdBytesAfter);
}

int32_t CountChanges(const TPatchRec& patch) {
    int32_t count = 0;
    if (!patch.Data.empty()) ForEachChange(patch.Data.front(), [&](const TChangeRec&) { ++count; });
    return count;
}

int32_t CountPresentChanges(const TPatchRec& patch) {
    int32_t count = 0;
    if (!patch.Data.empty())
        ForEachChange(patch.Data.front(), [&](const TChangeRec& change) { count += IsPresent(change, change.Current); });
    return count;
}

bool WritePatch(const std::filesystem::path& firmwarePath, const TPatchRec& patch, std::string* failure) {
    try {
        const WriteUnit writes = DecodeWrites(patch);
        FirmwareFile firmware = FirmwareFile::Open(firmwarePath);
        RecoverFirmware(firmware, firmwarePath);
        const UnitResult result = WriteJournaled(firmware, firmwarePath, {writes}).front();
        firmware.Close();
        if (result.Outcome != UnitOutcome::Written) throw TessolanError(UnitFailureText(result));
        return true;
    } catch (const std::exception& e) {
        if (failure) *failure = e.what();
        return false;
    }
}

void RefreshInstalled(Catalogue& catalogue, FirmwareFile& firmware) {
    // One pass over the firmware. A patch whose reading fails keeps its Installed (half-read bytes
    // prove nothing), and so do the patches after it, which are not read.
    const auto unread = ReadPresentBytes(firmware, catalogue.PatchRecs, false, BuildSettings{});
    const std::size_t read = unread ? unread->Index : catalogue.PatchRecs.size();
    for (std::size_t i = 0; i < read; ++i) CheckSetted(catalogue.PatchRecs[i]);
    if (unread) throw InOutError(unread->Code);
}

void RefreshInstalled(Catalogue& catalogue, const std::filesystem::path& firmwarePath) {
    FirmwareFile firmware = FirmwareFile::Open(firmwarePath);
    RefreshInstalled(catalogue, firmware);
    firmware.Close();
}

std::vector<PatchApplyResult> Apply(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                                    ApplyQuestions& questions, const ApplyOptions& options) {
    std::vector<PatchApplyResult> results;
    // One exclusive open for the whole Apply, so no other program writes between our patches and
    // the refresh; closed quietly on a failure that leaves here.
    std::optional<FirmwareFile> firmware;
    std::string openFailure;
    try {
        firmware.emplace(FirmwareFile::Open(firmwarePath));
    } catch (const std::exception& e) {
        openFailure = e.what();
    }
    std::string idBytes;
    if (firmware) {
        const RecoveryReport recovery = RecoverFirmware(*firmware, firmwarePath);
        if (recovery.WorthTelling()) questions.ReportRecovery(recovery);
        try {
            idBytes = firmware->ReadRaw(options.Id.Offset, options.Id.Length);
        } catch (const InOutError&) {
            // The identification is not where it was: nothing left to protect.
        }
    }

    // Everything that can be decided is decided before the first byte is written.
    std::vector<bool> conflictSkip;
    if (firmware && options.Conflicts)
        conflictSkip = AskConflicts(catalogue.PatchRecs, *options.Conflicts, options.RemovePresent, questions);
    std::vector<WriteUnit> units;
    std::vector<std::size_t> unitOf;  // index into results of each unit
    for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
        TPatchRec& patch = catalogue.PatchRecs[i];
        const auto chosen = std::find_if(options.OptionValues.begin(), options.OptionValues.end(),
                                         [&](const auto& values) { return values.first == static_cast<int32_t>(i); });
        const std::vector<std::string>* shown = chosen == options.OptionValues.end() ? nullptr : &chosen->second;
        if (!patch.Pending && !shown) continue;
        PatchApplyResult& result = results.emplace_back();
        result.PatchIndex = static_cast<int32_t>(i);
        result.OptionsOnly = !patch.Pending;
        if (!firmware) {
            result.Outcome = ApplyOutcome::Failed;
            result.Failure = openFailure;
            continue;
        }
        if (!conflictSkip.empty() && conflictSkip[i]) {
            result.Outcome = ApplyOutcome::Skipped;
            result.Skip = SkipReason::Conflict;
            continue;
        }
        const bool removePresent =
            !patch.Installed && std::find(options.RemovePresent.begin(), options.RemovePresent.end(),
                                          static_cast<int32_t>(i)) != options.RemovePresent.end();
        if (!result.OptionsOnly && !removePresent && !patch.Installed && !UndoDataMatches(patch) &&
            !Asked(result,
                   UndoMismatchText(patch) +
                       (options.ExplainUndoMismatch ? UndoMismatchDetails(catalogue.PatchRecs, i) : std::string()),
                   [&](const std::string& text) { return questions.AskContinueInstall(text); })) {
            result.Outcome = ApplyOutcome::Skipped;
            continue;
        }
        WriteUnit unit;
        try {
            if (removePresent) {
                unit = DecodePresentRemovals(*firmware, patch, result.PresentChanges);
                result.TotalChanges = CountChanges(patch);
            } else if (!result.OptionsOnly) {
                unit = DecodeWrites(patch);
            }
            if (shown) {
                const WriteUnit values = OptionWrites(patch, *shown);
                unit.insert(unit.end(), values.begin(), values.end());
            }
        } catch (const std::exception& e) {
            result.Outcome = ApplyOutcome::Failed;
            result.Failure = e.what();
            continue;
        }
        if (const WriteRange* over = OverwritesIdentification(unit, options.Id, idBytes);
            over && !Asked(result, OverwriteIdentificationText(patch, over->Offset),
                           [&](const std::string& text) { return questions.AskOverwriteIdentification(text); })) {
            result.Outcome = ApplyOutcome::Skipped;
            result.Skip = SkipReason::IdentificationBytes;
            continue;
        }
        units.push_back(std::move(unit));
        unitOf.push_back(results.size() - 1);
    }

    // Failures of the new kinds (refused, not put back) say why after the report the user knows.
    std::vector<bool> explained(results.size(), false);
    JournalPlan plan;
    if (firmware && !units.empty()) {
        const std::vector<UnitResult> written = WriteOrPlan(*firmware, firmwarePath, units, results, unitOf, options, plan);
        for (std::size_t u = 0; u < written.size(); ++u) {
            PatchApplyResult& result = results[unitOf[u]];
            result.Failure = UnitFailureText(written[u]);
            result.Outcome = written[u].Outcome == UnitOutcome::Written ? ApplyOutcome::Written : ApplyOutcome::Failed;
            explained[unitOf[u]] = written[u].Outcome != UnitOutcome::Written && written[u].Outcome != UnitOutcome::Failed;
        }
    }

    for (std::size_t r = 0; r < results.size(); ++r) {
        const PatchApplyResult& result = results[r];
        TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(result.PatchIndex)];
        if (result.Outcome == ApplyOutcome::Written) {
            if (result.PresentChanges < 0 && !result.OptionsOnly) patch.Installed = !patch.Installed;
            patch.Pending = false;
        } else if (result.Outcome == ApplyOutcome::Failed) {
            questions.ReportFailure(WriteFailedText(patch) + (explained[r] ? "\r\n" + result.Failure : std::string()));
        }
    }

    if (!firmware) firmware.emplace(FirmwareFile::Open(firmwarePath));
    const PlanOverlay overlay(plan);
    const auto read = [&](int32_t offset, int32_t count) {
        return options.Plan ? ReadHexAfterPlan(*firmware, overlay, offset, count) : ReadHexBytes(*firmware, offset, count);
    };
    if (options.Plan) {
        RefreshAfterPlan(catalogue, *firmware, overlay);
    } else {
        RefreshInstalled(catalogue, *firmware);
    }
    if (!options.OptionValues.empty()) ReadOptionsBack(catalogue, read);
    firmware->Close();
    return results;
}

}  // namespace tessolan
