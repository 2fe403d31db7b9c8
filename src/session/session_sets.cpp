// Patch sets: a saved set resolved on the catalogue, and its patches installed with its option values.
#include <algorithm>

#include "operations/patch_options.h"
#include "patchdef/patch_state.h"
#include "session/firmware_session.h"

namespace tessolan {

namespace {

// The first entry of a patch decides its option values.
const SetEntryPlan& FirstEntryOf(const std::vector<SetEntryPlan>& entries, int32_t patchIndex) {
    // The result of find_if is not compared with end(), so patchIndex must occur in entries;
    // callers take it from plan.Named, which PlanSet fills from those same entries.
    return *std::find_if(entries.begin(), entries.end(),
                         [&](const SetEntryPlan& e) { return e.PatchIndex == patchIndex; });
}

}  // namespace

// Also true for a result without entries, as all_of is on an empty range.
bool SetResult::AllDone() const {
    return std::all_of(EntryDone.begin(), EntryDone.end(), [](bool done) { return done; });
}

SetPlan FirmwareSession::PlanSet(PatchSet set) const {
    SetPlan plan;
    plan.Entries = ResolvePatchSet(m_catalogue, set);
    // A set that names no firmware does not count as one for other firmware.
    plan.OtherFirmware = !set.Firmware.empty() && set.Firmware != m_identity.Version;
    // Named holds each patch once, in order of first appearance: indexes 4, -1, 4, 2 give 4, 2.
    for (const SetEntryPlan& entry : plan.Entries)
        if (entry.PatchIndex >= 0 &&
            std::find(plan.Named.begin(), plan.Named.end(), entry.PatchIndex) == plan.Named.end())
            plan.Named.push_back(entry.PatchIndex);
    // A patch whose state and options both differ is counted once.
    for (const int32_t index : plan.Named)
        if (!InWantedState(m_catalogue.PatchRecs[static_cast<std::size_t>(index)], true) ||
            OptionsDiffer(m_catalogue, index, FirstEntryOf(plan.Entries, index).Shown))
            ++plan.Changing;
    // Moved last, since the steps above still read set.
    plan.Set = std::move(set);
    return plan;
}

// Marks the named patches, collects the option values that differ and hands both to Run. Without
// named patches the marks stay as they are and nothing runs, but the entries are still judged.
SetResult FirmwareSession::ApplySet(const SetPlan& plan, ApplyQuestions& questions, bool dryRun) {
    SetResult result;
    if (!plan.Named.empty()) {
        // The set replaces the marks: only its patches are written by this Apply.
        ClearMarks(m_catalogue);
        MarkForState(m_catalogue, plan.Named, true);
        ApplyOptions options;
        for (const int32_t index : plan.Named) {
            const SetEntryPlan& entry = FirstEntryOf(plan.Entries, index);
            if (OptionsDiffer(m_catalogue, index, entry.Shown)) options.OptionValues.emplace_back(index, entry.Shown);
        }
        // Option values can differ with no mark pending, so either one is enough to run.
        if (AnyPending(m_catalogue) || !options.OptionValues.empty())
            result.Action = Run(questions, std::move(options), dryRun, true);
        // Gives an Unchanged result to each named patch that Run did not report on.
        if (!result.Action.ChangedOutside)
            for (const int32_t index : plan.Named)
                if (!result.Action.Of(index))
                    result.Action.Patches.push_back(
                        {.PatchIndex = index, .What = PatchChange::Install, .Outcome = ApplyOutcome::Unchanged});
        std::sort(result.Action.Patches.begin(), result.Action.Patches.end(),
                  [](const PatchApplyResult& a, const PatchApplyResult& b) { return a.PatchIndex < b.PatchIndex; });
    }
    // Judged on the catalogue as it stands after the run. Entries and Set.Patches are paired by
    // position, so a plan must keep both in the same order and length.
    for (std::size_t n = 0; n < plan.Entries.size(); ++n)
        result.EntryDone.push_back(EntryApplied(m_catalogue, plan.Set.Patches[n], plan.Entries[n]));
    return result;
}

}  // namespace tessolan
