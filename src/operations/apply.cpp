/*
 * Decides which patches of a catalogue to install or remove, writes or plans them, and reads the
 * outcome back. DecideApply gives each chosen patch a result and, unless it is skipped or fails, a
 * unit of byte writes; UnitOf leads from a unit to its result. WriteDecided hands the units to the
 * journaled writer and PlanDecided to the planner, and TakeOutcomes carries either one's outcomes
 * into the results and patch flags. RefreshAfterApply comes last and reads the firmware again,
 * through the plan if there is one. Apply and DryRunApply each run these stages in order over one
 * ApplyDecisions.
 */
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
#include "firmware/journal_plan.h"
#include "operations/apply_conflicts.h"
#include "operations/patch_options.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan {

namespace {

// Before an installation: the bytes last read must be the patch's undo data. Only the first data
// block's own changes count; the firmware is not read again.
bool UndoDataMatches(const TPatchRec& patch) {
    // A patch without data has nothing to undo and passes, as does a first block without changes.
    if (patch.Data.empty()) return true;
    const auto& changes = patch.Data.front().Changes;
    // Both sides are hex text, so letter case must not count: 1a matches 1A.
    return std::all_of(changes.begin(), changes.end(),
                       [](const TChangeRec& change) { return EqualNoCase(change.Current, change.From); });
}

// Offset and bytes of every write of a patch, decoded up front so that a text that is not
// hexadecimal fails the patch before anything is written.
WriteUnit DecodeWrites(const TPatchRec& patch) {
    WriteUnit writes;
    ForEachWrittenChange(patch, [&](const TChangeRec& change) {
        // The flag tells the direction: an installed patch is being removed and gets its From
        // bytes, another gets its To bytes. With From 90 and To EB, installing writes EB and
        // removing writes 90. An empty text adds no write.
        std::string bytes = DecodeHexBytes(patch.Installed ? change.From : change.To);
        if (!bytes.empty()) writes.push_back({change.Offset, std::move(bytes)});
    });
    return writes;
}

// The From bytes of the changes that hold their To bytes in the firmware now.
WriteUnit DecodePresentRemovals(FirmwareFile& firmware, const TPatchRec& patch, int32_t& present) {
    WriteUnit writes;
    // Set even if nothing is found: TakeOutcomes knows this kind of removal by a count that is not
    // negative.
    present = 0;
    ForEachWrittenChange(patch, [&](const TChangeRec& change) {
        HexText current;
        try {
            // The length comes from To, since those are the bytes looked for; From only supplies
            // what is written back.
            current = HexText::FromBytes(firmware.ReadRaw(change.Offset, HexByteCount(change.To)));
        } catch (const InOutError&) {
            return;  // past the end: certainly not present
        }
        if (!IsPresentChange(change, current)) return;
        // Counted before From is decoded, so a change with an empty From counts as present though
        // it adds no write.
        ++present;
        std::string bytes = DecodeHexBytes(change.From);
        if (!bytes.empty()) writes.push_back({change.Offset, std::move(bytes)});
    });
    return writes;
}

// The first write of the unit that would put other bytes over the identification text, or null.
const WriteRange* OverwritesIdentification(const WriteUnit& unit, const IdentificationBytes& id,
                                           const std::string& idBytes) {
    // idBytes is empty when the identification could not be read; the check is then off, and the
    // indexing below relies on the full length being there.
    if (id.Length <= 0 || idBytes.size() != static_cast<std::size_t>(id.Length)) return nullptr;
    // Summed in 64 bits, so that an offset near the 32-bit limit does not overflow.
    const int64_t idEnd = int64_t{id.Offset} + id.Length;
    for (const WriteRange& range : unit) {
        // The overlap of the write and the identification. With the text at 100 to 109 and ten
        // bytes written at 105, p runs from 105 to 109 and compares bytes 0 to 4 of the write with
        // 5 to 9 of the text. Without an overlap, from is not below to and the loop is passed
        // over. Writing the same bytes again is no hit.
        const int64_t from = std::max<int64_t>(range.Offset, id.Offset);
        const int64_t to = std::min<int64_t>(int64_t{range.Offset} + static_cast<int64_t>(range.Bytes.size()), idEnd);
        for (int64_t p = from; p < to; ++p)
            if (range.Bytes[static_cast<std::size_t>(p - range.Offset)] !=
                idBytes[static_cast<std::size_t>(p - id.Offset)])
                return &range;
    }
    return nullptr;
}

// Asks through ask and keeps the question and its answer with the patch's result.
template <typename Ask>
bool Asked(PatchApplyResult& result, std::string text, Ask&& ask) {
    const bool answer = ask(text);
    // The text is moved only now, after ask has used it.
    result.Questions.emplace_back(std::move(text), answer);
    return answer;
}

// read(offset, count) gives the hex text of the bytes there.
template <typename Read>
void RefreshWith(std::span<TPatchRec> patches, Read&& read) {
    for (TPatchRec& patch : patches) {
        // A patch whose reading fails keeps its Installed: half-read bytes prove nothing.
        ForEachChange(patch,
                      [&](TChangeRec& change) { change.Current = read(change.Offset, HexByteCount(change.To)); });
        // Reached only when every change of the patch was read. A throw from read also ends the
        // loop, so the patches after it keep their state.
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
    // Index is the first patch the pass could not finish. With ten patches and Index 6, patches 0
    // to 5 are corrected in the loop below and 6 to 9 are read wholly through the plan.
    const std::size_t passed = unread ? unread->Index : patches.size();
    for (std::size_t i = 0; i < passed; ++i) {
        ForEachChange(patches[i], [&](TChangeRec& change) {
            const int32_t count = HexByteCount(change.To);
            // Changes that the plan does not touch keep the Current that the pass has just read.
            if (plan.Touches(change.Offset, count)) change.Current = read(change.Offset, count);
        });
        // Must follow the rereading, as the patch may now hold bytes from the plan.
        CheckSetted(patches[i]);
    }
    RefreshWith(std::span(patches).subspan(passed), read);
}

}  // namespace

std::string UndoMismatchText(const TPatchRec& patch) {
    return std::string(texts::kUndoMismatchBefore) + patch.Title + std::string(texts::kUndoMismatchAfter);
}

std::string OverwriteIdentificationText(const TPatchRec& patch, int32_t offset) {
    return std::string(texts::kIdBytesBefore) + patch.Title + std::string(texts::kIdBytesMiddle) +
           HexDigits(static_cast<uint64_t>(offset)) + std::string(texts::kIdBytesAfter);
}

void RefreshInstalled(Catalogue& catalogue, FirmwareFile& firmware) {
    // One pass over the firmware. A patch whose reading fails keeps its Installed (half-read bytes
    // prove nothing), and so do the patches after it, which are not read.
    const auto unread = ReadPresentBytes(firmware, catalogue.PatchRecs, false, BuildSettings{});
    const std::size_t read = unread ? unread->Index : catalogue.PatchRecs.size();
    // The flags of the patches read in full are set before the error is thrown: with Index 3,
    // patches 0 to 2 are up to date when the caller catches it.
    for (std::size_t i = 0; i < read; ++i) CheckSetted(catalogue.PatchRecs[i]);
    if (unread) throw InOutError(unread->Code);
}

void RefreshInstalled(Catalogue& catalogue, const std::filesystem::path& firmwarePath) {
    FirmwareFile firmware = FirmwareFile::Open(firmwarePath);
    RefreshInstalled(catalogue, firmware);
    firmware.Close();
}

// Only reads the firmware. For each patch the order is conflict, undo data, decoding,
// identification, and the first obstacle ends it with a result but no unit, so later questions are
// not asked for it. A patch that fails here does not stop the others.
ApplyDecisions DecideApply(Catalogue& catalogue, FirmwareFile& firmware, ApplyQuestions& questions,
                           const ApplyOptions& options) {
    ApplyDecisions decisions;
    std::string idBytes;
    try {
        // Read once, before the loop; if it fails, idBytes stays empty and no patch is asked about
        // the identification.
        idBytes = firmware.ReadRaw(options.Id.Offset, options.Id.Length);
    } catch (const InOutError&) {
        // The identification is not where it was: nothing left to protect.
    }
    std::vector<ConflictSkip> conflictSkip;
    if (options.Conflicts)
        conflictSkip = AskConflicts(catalogue.PatchRecs, *options.Conflicts, options.RemovePresent, questions);
    for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
        TPatchRec& patch = catalogue.PatchRecs[i];
        const auto chosen = std::find_if(options.OptionValues.begin(), options.OptionValues.end(),
                                         [&](const auto& values) { return values.first == static_cast<int32_t>(i); });
        const std::vector<std::string>* shown = chosen == options.OptionValues.end() ? nullptr : &chosen->second;
        // A patch neither pending nor with option values gets no result, so Results can be shorter
        // than the catalogue and PatchIndex is what leads back.
        if (!patch.Pending && !shown) continue;
        PatchApplyResult& result = decisions.Results.emplace_back();
        result.PatchIndex = static_cast<int32_t>(i);
        const bool optionsOnly = !patch.Pending;
        // Applies only to a patch not flagged as installed: its changes found in the firmware are
        // taken out one by one. A patch flagged as installed is removed the ordinary way even if
        // it is listed.
        const bool removePresent = !patch.Installed &&
                                   std::find(options.RemovePresent.begin(), options.RemovePresent.end(),
                                             static_cast<int32_t>(i)) != options.RemovePresent.end();
        result.What = optionsOnly                          ? PatchChange::Options
                      : (patch.Installed || removePresent) ? PatchChange::Remove
                                                           : PatchChange::Install;
        if (!conflictSkip.empty() && conflictSkip[i].Skipped()) {
            result.Outcome = ApplyOutcome::Skipped;
            result.Skip = SkipReason::Conflict;
            result.Conflict = conflictSkip[i];
            continue;
        }
        // Only a plain installation is checked. In a removal the firmware is expected to hold the
        // To bytes, so a comparison with From would ask needlessly.
        if (!optionsOnly && !removePresent && !patch.Installed && !UndoDataMatches(patch) &&
            !Asked(result,
                   UndoMismatchText(patch) +
                       (options.ExplainUndoMismatch ? UndoMismatchDetails(catalogue.PatchRecs, i) : std::string()),
                   [&](const std::string& text) {
                       return questions.Ask({.About = ApplyQuestion::Kind::UndoData,
                                             .Text = text,
                                             .PatchIndex = static_cast<int32_t>(i),
                                             .Title = patch.Title});
                   })) {
            result.Outcome = ApplyOutcome::Skipped;
            continue;
        }
        WriteUnit unit;
        try {
            if (removePresent) {
                // Reads the firmware to find which changes are there, while DecodeWrites goes by
                // the patch alone.
                unit = DecodePresentRemovals(firmware, patch, result.PresentChanges);
                result.TotalChanges = CountChanges(patch);
            } else if (!optionsOnly) {
                unit = DecodeWrites(patch);
            }
            if (shown) {
                const WriteUnit values = OptionWrites(patch, *shown);
                // The option values join the patch's own writes in one unit, so both share a
                // single outcome; for a patch with options only, they are the whole unit.
                unit.insert(unit.end(), values.begin(), values.end());
            }
        } catch (const std::exception& e) {
            result.Outcome = ApplyOutcome::Failed;
            result.Failure = e.what();
            // Keeps the exception itself beside its text, so that its type is not lost to the
            // caller.
            result.FailureCause = std::current_exception();
            continue;
        }
        // over points into unit, so it must be used up before the unit is moved away below.
        if (const WriteRange* over = OverwritesIdentification(unit, options.Id, idBytes);
            over && !Asked(result, OverwriteIdentificationText(patch, over->Offset), [&](const std::string& text) {
                return questions.Ask({.About = ApplyQuestion::Kind::IdentificationBytes,
                                      .Text = text,
                                      .PatchIndex = static_cast<int32_t>(i),
                                      .Title = patch.Title,
                                      .Offset = over->Offset});
            })) {
            result.Outcome = ApplyOutcome::Skipped;
            result.Skip = SkipReason::IdentificationBytes;
            continue;
        }
        decisions.Units.push_back(std::move(unit));
        // Grows in step with Units. If the second of three results was skipped, there are two
        // units and UnitOf holds 0 and 2.
        decisions.UnitOf.push_back(decisions.Results.size() - 1);
    }
    return decisions;
}

namespace {

// The units' outcomes into their results, then the flags of the written patches.
void TakeOutcomes(Catalogue& catalogue, ApplyDecisions& decisions, const std::vector<UnitResult>& written) {
    // written runs parallel to Units; when nothing was written it is empty, and the results keep
    // what DecideApply gave them.
    for (std::size_t u = 0; u < written.size(); ++u) {
        PatchApplyResult& result = decisions.Results[decisions.UnitOf[u]];
        result.Write = written[u];
        result.Failure = UnitFailureText(written[u]);
        result.Outcome = written[u].Outcome == UnitOutcome::Written ? ApplyOutcome::Written : ApplyOutcome::Failed;
    }
    for (const PatchApplyResult& result : decisions.Results) {
        if (result.Outcome != ApplyOutcome::Written) continue;
        TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(result.PatchIndex)];
        // Installing and ordinary removal both flip the flag. Removing present changes leaves it,
        // as the patch was not flagged as installed to begin with, and so does a write of options
        // alone.
        if (result.PresentChanges < 0 && result.What != PatchChange::Options) patch.Installed = !patch.Installed;
        // Only written patches stop being pending; skipped and failed ones stay chosen.
        patch.Pending = false;
    }
}

}  // namespace

void WriteDecided(Catalogue& catalogue, FirmwareFile& firmware, const std::filesystem::path& firmwarePath,
                  ApplyDecisions& decisions, const WriteHook& hook, const ApplyCommit& commit,
                  const PrepareStep& prepare) {
    std::vector<UnitResult> written;
    CommitStep step;
    // step stays empty without a commit. The lambda refers to locals and to decisions, so it may
    // be used only during the WriteJournaled call below.
    if (commit)
        step = [&](FirmwareFile& file, const JournalCommit& done) {
            std::vector<WrittenPatch> patches;
            for (std::size_t u = 0; u < done.Results->size(); ++u) {
                // Failed units are left out, so commit hears only of patches whose bytes were
                // written.
                if ((*done.Results)[u].Outcome != UnitOutcome::Written) continue;
                const PatchApplyResult& result = decisions.Results[decisions.UnitOf[u]];
                patches.push_back({result.PatchIndex, result.What});
            }
            commit(file, done, patches);
        };
    // With no units the writer is not called at all, so neither prepare nor commit runs.
    if (!decisions.Units.empty())
        written = WriteJournaled(firmware, firmwarePath, decisions.Units, hook, step, prepare);
    TakeOutcomes(catalogue, decisions, written);
}

JournalPlan PlanDecided(Catalogue& catalogue, FirmwareFile& firmware, ApplyDecisions& decisions, ApplyPlan& plan) {
    JournalPlan journal;
    if (!decisions.Units.empty()) journal = PlanJournaled(firmware, decisions.Units);
    // Results and Units share their index, so u finds both the planned ranges and, through UnitOf,
    // the patch they belong to.
    for (std::size_t u = 0; u < journal.Results.size(); ++u)
        if (journal.Results[u].Outcome == UnitOutcome::Written)
            plan.Patches.push_back(
                {decisions.Results[decisions.UnitOf[u]].PatchIndex, PlannedRanges(journal, decisions.Units, u)});
    TakeOutcomes(catalogue, decisions, journal.Results);
    return journal;
}

void RefreshAfterApply(Catalogue& catalogue, FirmwareFile& firmware, const ApplyOptions& options,
                       const JournalPlan* plan) {
    const JournalPlan none;
    // The overlay needs some plan to be built on; without a real one it gets the empty plan and is
    // not consulted below.
    const PlanOverlay overlay(plan ? *plan : none);
    if (plan) {
        RefreshAfterPlan(catalogue, firmware, overlay);
    } else {
        RefreshInstalled(catalogue, firmware);
    }
    // Options are read back only if the caller gave values for some, and after the refresh, so the
    // patches' state is already up to date.
    if (options.OptionValues.empty()) return;
    ReadOptionsBack(catalogue, [&](int32_t offset, int32_t count) {
        // Options are read through the same view as the patches: after a dry run they show the
        // planned values, not those still in the file.
        return plan ? ReadHexAfterPlan(firmware, overlay, offset, count) : ReadHexBytes(firmware, offset, count);
    });
}

std::vector<PatchApplyResult> Apply(Catalogue& catalogue, FirmwareFile& firmware,
                                    const std::filesystem::path& firmwarePath, ApplyQuestions& questions,
                                    const ApplyOptions& options) {
    ApplyDecisions decisions = DecideApply(catalogue, firmware, questions, options);
    // If this throws, the refresh below is not reached and the catalogue keeps the flags it had
    // before the write.
    WriteDecided(catalogue, firmware, firmwarePath, decisions, options.Hook, options.Commit, options.Prepare);
    RefreshAfterApply(catalogue, firmware, options);
    // Results is a member, which a plain return would copy, so it is moved explicitly.
    return std::move(decisions.Results);
}

std::vector<PatchApplyResult> DryRunApply(Catalogue& catalogue, FirmwareFile& firmware, ApplyQuestions& questions,
                                          const ApplyOptions& options, ApplyPlan& plan) {
    ApplyDecisions decisions = DecideApply(catalogue, firmware, questions, options);
    // The catalogue does change in a dry run: written patches have their flags set as if the plan
    // had been carried out, and the refresh then checks them against the planned bytes.
    const JournalPlan journal = PlanDecided(catalogue, firmware, decisions, plan);
    RefreshAfterApply(catalogue, firmware, options, &journal);
    return std::move(decisions.Results);
}

}  // namespace tessolan
