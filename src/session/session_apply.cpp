// Apply: the marked patches (and option values, partial removals) written in one journaled write,
// each written patch recorded in the history.
#include <algorithm>
#include <utility>

#include "session/action_scope.h"
#include "session/firmware_session.h"

namespace tessolan {

namespace {

// What the history calls the change an Apply made to a patch.
HistoryChange ChangeOf(PatchChange what) {
    switch (what) {
    case PatchChange::Install: return HistoryChange::Install;
    case PatchChange::Remove: return HistoryChange::Remove;
    case PatchChange::Options: return HistoryChange::Options;
    }
    return HistoryChange::Install;
}

}  // namespace

int32_t ActionResult::Count(ApplyOutcome outcome) const {
    return static_cast<int32_t>(
        std::count_if(Patches.begin(), Patches.end(), [&](const PatchApplyResult& r) { return r.Outcome == outcome; }));
}

const PatchApplyResult* ActionResult::Of(int32_t patchIndex) const {
    const auto it = std::find_if(Patches.begin(), Patches.end(),
                                 [&](const PatchApplyResult& r) { return r.PatchIndex == patchIndex; });
    return it == Patches.end() ? nullptr : &*it;
}

ActionResult FirmwareSession::Run(ApplyQuestions& questions, ApplyOptions options, bool dryRun, bool set) {
    ActionResult result;
    options.Id = m_identity.Id;
    options.Hook = m_hook;
    m_historyKept.clear();
    if (m_interactive) {
        options.Conflicts = &Conflicts();
        options.ExplainUndoMismatch = true;
    }
    std::optional<HistoryAppender> appender;
    ActionScope scope(*this);
    if (OpenForAction(result)) {
        if (dryRun) {
            result.Patches = DryRunApply(m_catalogue, *m_file, questions, options, result.Plan);
        } else {
            appender = OpenHistoryForWrite();
            if (appender) {
                options.Prepare = CheckRoomFor(&*appender);
                options.Commit = [this, set, &appender](FirmwareFile& file, const JournalCommit& commit,
                                                        const std::vector<WrittenPatch>& written) {
                    // An Apply that only removed is a removal, one that only wrote option values an
                    // options write, one that did both kinds of change an apply.
                    const auto all = [&](PatchChange what) {
                        return std::all_of(written.begin(), written.end(),
                                           [&](const WrittenPatch& w) { return w.What == what; });
                    };
                    const bool anyRemoved = std::any_of(written.begin(), written.end(), [](const WrittenPatch& w) {
                        return w.What == PatchChange::Remove;
                    });
                    const HistoryAction action = set                         ? HistoryAction::SetApply
                                                 : all(PatchChange::Remove)  ? HistoryAction::Remove
                                                 : all(PatchChange::Options) ? HistoryAction::Options
                                                 : anyRemoved                ? HistoryAction::Apply
                                                                             : HistoryAction::Install;
                    HistoryRecord record = RecordOfWrite(commit, action);
                    record.Patches.reserve(written.size());
                    for (const WrittenPatch& each : written)
                        record.Patches.push_back(PatchOf(each.PatchIndex, ChangeOf(each.What)));
                    Keep(*appender, file, std::move(record));
                };
            }
            try {
                result.Patches = tessolan::Apply(m_catalogue, *m_file, m_path, questions, options);
            } catch (...) {
                UndoUnrecorded(appender ? &*appender : nullptr);
                throw;
            }
            // In the window a patch left marked would be written by the next Apply, made for
            // other patches perhaps on another page: what was not written is unmarked.
            if (m_interactive) {
                for (const PatchApplyResult& patch : result.Patches) {
                    if (!patch.Written()) {
                        m_catalogue.PatchRecs[static_cast<std::size_t>(patch.PatchIndex)].Pending = false;
                    }
                }
            }
        }
    }
    result.HistoryKept = std::exchange(m_historyKept, {});
    scope.Done();
    return result;
}

ActionResult FirmwareSession::Apply(ApplyQuestions& questions, ApplyOptions extra, bool dryRun) {
    return Run(questions, std::move(extra), dryRun);
}

}  // namespace tessolan
