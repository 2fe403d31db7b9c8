// One patch's options written from the values the options page shows.
#include <utility>

#include "firmware/hex_bytes.h"
#include "operations/patch_options.h"
#include "session/action_scope.h"
#include "session/firmware_session.h"

namespace tessolan {

// Compares shown with the catalogue and calls the free tessolan::WriteOptions only when they
// differ; equal values are reported as Unchanged without opening the history. When OpenForAction
// returns false nothing is compared or written, yet the call still ends normally through
// scope.Done().
ActionResult FirmwareSession::WriteOptions(int32_t patchIndex, const std::vector<std::string>& shown) {
    ActionResult result;
    // Emptied first, so that what is moved into HistoryKept at the end belongs to this call even
    // if an earlier one threw before its own exchange.
    m_historyKept.clear();
    ActionScope scope(*this);
    try {
        if (OpenForAction(result)) {
            // With 5 patches, 0 to 4 are listed; -1 and 5 are not.
            const bool listed = patchIndex >= 0 && static_cast<std::size_t>(patchIndex) < m_catalogue.PatchRecs.size();
            if (!listed) {
                // No patch listed writes nothing, but every option is still read back.
                ReadOptionsBack(m_catalogue,
                                [&](int32_t offset, int32_t count) { return ReadHexBytes(*m_file, offset, count); });
            } else if (!OptionsDiffer(m_catalogue, patchIndex, shown)) {
                result.Patches.push_back(
                    {.PatchIndex = patchIndex, .What = PatchChange::Options, .Outcome = ApplyOutcome::Unchanged});
            } else {
                std::optional<HistoryAppender> appender = OpenHistoryForWrite();
                // Stays empty without an appender. The lambda refers to locals of this block, so
                // it must not be called after the block ends.
                CommitStep keep;
                if (appender)
                    keep = [&](FirmwareFile& file, const JournalCommit& commit) {
                        HistoryRecord record = RecordOfWrite(commit, HistoryAction::Options);
                        record.Patches.push_back(PatchOf(patchIndex, HistoryChange::Options));
                        Keep(*appender, file, std::move(record));
                    };
                try {
                    // Qualified because the plain name would find this member function.
                    tessolan::WriteOptions(m_catalogue, *m_file, m_path, patchIndex, shown, m_hook, keep,
                                           CheckRoomFor(appender ? &*appender : nullptr));
                } catch (...) {
                    // Runs here because appender is gone by the time the outer handler is entered.
                    UndoUnrecorded(appender ? &*appender : nullptr);
                    throw;
                }
                result.Patches.push_back({.PatchIndex = patchIndex, .What = PatchChange::Options});
            }
        }
    } catch (const std::exception& e) {
        // Said together, so that a rollback found on the way is not lost with the failure.
        if (result.Recovery.WorthTelling() && !dynamic_cast<const HistoryWriteError*>(&e))
            throw TessolanError(RecoveryText(result.Recovery) + "\n" + e.what());
        // Rethrows the original object, so a HistoryWriteError keeps its type.
        throw;
    }
    result.HistoryKept = std::exchange(m_historyKept, {});
    scope.Done();
    return result;
}

}  // namespace tessolan
