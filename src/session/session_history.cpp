// The history of the session's firmware: each write's record kept, the history read, and restore.
#include <algorithm>
#include <chrono>

#include "catalogue/installed_state.h"
#include "firmware/hex_bytes.h"
#include "firmware/journal_plan.h"
#include "history/history_file.h"
#include "operations/patch_options.h"
#include "session/action_scope.h"
#include "session/firmware_session.h"
#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan {

namespace {

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The largest record a write of the journal's ranges can leave, with room for its texts.
uint64_t RecordBound(const Journal& journal) {
    // A fixed 4096 bytes, then 8 for each range and twice its new bytes: one range of 16 bytes
    // gives 4096 + 8 + 32 = 4136. The size is widened before it is doubled, so a 32-bit size
    // cannot overflow.
    uint64_t bytes = 4096;
    for (const JournalRange& range : journal.Ranges) bytes += 8 + 2 * uint64_t{range.New.size()};
    return bytes;
}

// Before the write nothing has changed, so undone is not looked at. After it, the text depends on
// whether the bytes could be put back.
std::string WindowText(HistoryWriteError::Stage stage, bool undone) {
    if (stage == HistoryWriteError::Stage::BeforeWrite) return std::string(texts::kHistoryNotWritable);
    if (undone) return std::string(texts::kHistoryAppendUndone);
    return std::string(texts::kHistoryAppendNotUndone) + std::string(texts::kRestoredNextOpen);
}

// The firmware's bytes at [offset, offset + count) as they would be after the plan is written.
std::string BytesAfterPlan(FirmwareFile& file, const std::vector<JournalRange>& plan, int32_t offset, int32_t count) {
    // The present bytes are read first and the plan laid over them in memory; nothing is written.
    // Bytes that cannot be read give an empty string instead of a failure.
    std::string bytes;
    try {
        bytes = file.ReadRaw(offset, count);
    } catch (const InOutError&) {
        return {};
    }
    for (const JournalRange& range : plan) {
        // The part of the range that falls in the window, in 64 bits so that offset plus length
        // cannot overflow. With offset 100, count 8 and a range of 10 bytes at 104, at runs from
        // 104 to 107 and New[0..3] lands in bytes[4..7].
        const int64_t from = std::max<int64_t>(range.Offset, offset);
        const int64_t to = std::min<int64_t>(int64_t{range.Offset} + static_cast<int64_t>(range.New.size()),
                                             int64_t{offset} + count);
        for (int64_t at = from; at < to; ++at)
            bytes[static_cast<std::size_t>(at - offset)] = range.New[static_cast<std::size_t>(at - range.Offset)];
    }
    return bytes;
}

}  // namespace

// The text of the cause follows on its own line, and its file and reason are passed on, so a
// handler for FileError still gets them.
HistoryWriteError::HistoryWriteError(Stage stage, bool undone, const FileError& cause)
    : FileError(WindowText(stage, undone) + "\n" + cause.what(), cause.File(), cause.Reason()), m_stage(stage),
      m_undone(undone) {}

HistoryPatch FirmwareSession::PatchOf(int32_t patchIndex, HistoryChange change) const {
    const TPatchRec& patch = m_catalogue.PatchRecs[static_cast<std::size_t>(patchIndex)];
    return {patch.Id, patch.Title, patch.Version, change};
}

HistoryOwner FirmwareSession::Owner() {
    return {m_path, File().Size(), m_identity.Version};
}

// Gives nothing when the history is off. Otherwise it must run before the write: a HistoryError
// here becomes a BeforeWrite failure, with no firmware byte changed. It also forgets an earlier
// append failure, which UndoUnrecorded would otherwise take for one of this write.
std::optional<HistoryAppender> FirmwareSession::OpenHistoryForWrite() {
    m_appendFailure = nullptr;
    if (!m_history.On) return std::nullopt;
    // What the write's plan refuses is refused before the history is made beside the firmware.
    CheckWritableFirmware(File());
    try {
        HistoryAppender appender = HistoryAppender::Open(Owner());
        m_historyKept = {HistoryKeptText(appender.Read()), appender.Read()};
        return appender;
    } catch (const HistoryError& e) {
        throw HistoryWriteError(HistoryWriteError::Stage::BeforeWrite, false, e);
    }
}

// The step keeps the pointer, so the appender must outlive the write it is given to. Without an
// appender the step is empty.
PrepareStep FirmwareSession::CheckRoomFor(HistoryAppender* appender) {
    if (!appender) return {};
    return [appender](const Journal& journal) {
        try {
            appender->CheckRoom(RecordBound(journal));
        } catch (const HistoryError& e) {
            throw HistoryWriteError(HistoryWriteError::Stage::BeforeWrite, false, e);
        }
    };
}

// Called from the commit step of a write. A failure is both stored and thrown on: the throw stops
// the write, and the stored copy tells UndoUnrecorded that it was the history that failed and not
// the write itself.
void FirmwareSession::Keep(HistoryAppender& appender, FirmwareFile& file, HistoryRecord record) {
    // Bytes written over with what they held already changed nothing: there is nothing to bring back.
    if (record.Ranges.empty()) return;
    record.SizeAfter = static_cast<uint64_t>(file.Size());
    record.ProgramVersion = m_history.ProgramVersion;
    try {
        // Inside the try, so that a throw from the hook is handled like a failed append.
        if (m_hook) m_hook(WriteStep::HistoryAppend, 0);
        appender.Append(std::move(record), Now());
    } catch (...) {
        m_appendFailure = std::current_exception();
        throw;
    }
}

// For use in the handler around a write, before its own throw. It returns quietly when Keep stored
// no failure, and the caller then throws the original on. With a stored failure it does not
// return: it ends in a HistoryWriteError that says whether the write was undone.
void FirmwareSession::UndoUnrecorded(HistoryAppender* appender) {
    if (!m_appendFailure || !appender || !m_file) return;
    const std::exception_ptr failure = std::exchange(m_appendFailure, nullptr);
    // The write is done and flushed and its journal still there: undone now, under the same lock,
    // so that the command does not end with a change its history does not know of.
    bool undone = false;
    // The callback takes back what the appender added, so that firmware and history return
    // together. A failure here leaves undone false, and the error reported is still that of the
    // append.
    try {
        const RecoveryReport report = RecoverFirmware(*m_file, m_path, [&](uint64_t) { appender->Undo(); });
        undone = report.Outcome == RecoveryOutcome::RolledBack || report.Outcome == RecoveryOutcome::Dropped;
    } catch (const std::exception&) {
    }
    // The firmware's bytes have gone back, so what the catalogue says of them is read again. A
    // failure of this must not hide the append failure.
    if (undone) {
        try {
            RereadCatalogue();
        } catch (const std::exception&) {
        }
    }
    // Thrown again only to learn its type: a FileError keeps its own file and reason, another
    // exception gets the history's path.
    try {
        std::rethrow_exception(failure);
    } catch (const FileError& e) {
        throw HistoryWriteError(HistoryWriteError::Stage::AfterWrite, undone, e);
    } catch (const std::exception& e) {
        throw HistoryWriteError(HistoryWriteError::Stage::AfterWrite, undone, HistoryError(e.what(), appender->Path()));
    }
}

// Needed after each change of the firmware's bytes: installed states and option values are read
// from the open file again. The facts are dropped even for an empty catalogue; the next Search
// that needs them makes them anew.
void FirmwareSession::RereadCatalogue() {
    m_facts.clear();
    if (m_catalogue.PatchRecs.empty()) return;
    FirmwareFile& file = *m_file;
    RefreshInstalled(m_catalogue, file);
    ReadOptionsBack(m_catalogue, [&](int32_t offset, int32_t count) { return ReadHexBytes(file, offset, count); });
}

// One pass feeds both newest, for the comparison with the firmware, and the listing. Without a
// visitor of the caller's, the records are gathered in the view. Disagreement is looked for only
// in a history that is trusted.
HistoryView FirmwareSession::ReadHistory(const RecordVisitor& list) {
    HistoryView view;
    view.On = m_history.On;
    ActionScope scope(*this);
    {
        FirmwareFile& file = File();
        RecordedState newest(RecordedState::Keep::NewestAfter, 0);
        RecordVisitor listed = list;
        if (!listed)
            listed = [&](const HistoryRecord& record) {
                HistoryRecord& kept = view.Records.emplace_back(record);
                // The list keeps each record without its bytes, so that a long history does not
                // fill memory.
                kept.Ranges.clear();
            };
        view.Read = tessolan::ReadHistory(
            Owner(), Unbelieved::PutAside, [&](const HistoryRecord& record) { newest.Add(record); }, listed);
        if (view.Read.Found == HistoryRead::State::Trusted)
            view.Disagreement = FirstDisagreement(file, newest, view.Read.LastSize);
    }
    scope.Done();
    return view;
}

// Outcome stays Done unless a step refuses, and each later stage runs only while it is Done.
// Refusals come back as outcomes, failures are thrown. A dry run goes through the same checks and
// the same question, but stops before the history is opened for writing.
RestoreResult FirmwareSession::Restore(uint64_t to, bool force, bool dryRun, ApplyQuestions& questions) {
    RestoreResult result;
    m_historyKept.clear();
    const Unbelieved unbelieved = dryRun ? Unbelieved::LeaveAlone : Unbelieved::PutAside;
    ActionScope scope(*this);
    {
        FirmwareFile& file = File();
        // Taken out of the session, so that a recovery is reported once.
        result.Recovery = std::exchange(m_pendingRecovery, {});
        if (!m_history.On) {
            result.Outcome = RestoreOutcome::NoHistory;
            result.Missing = NoHistoryReason::Off;
        } else {
            // Read twice, each pass keeping one side, so that memory holds one side at a time.
            RecordedState newest(RecordedState::Keep::NewestAfter, to);
            const HistoryRead read = tessolan::ReadHistory(Owner(), unbelieved,
                                                           [&](const HistoryRecord& r) { newest.Add(r); });
            result.HistoryKept = {HistoryKeptText(read), read};
            result.LastRecord = read.Records;
            if (read.Found != HistoryRead::State::Trusted) {
                result.Outcome = RestoreOutcome::NoHistory;
                result.Missing = read.Found == HistoryRead::State::None ? NoHistoryReason::Missing
                                                                        : NoHistoryReason::NotBelieved;
            } else if (to > read.Records) {
                // With 5 records, 0 to 5 can be asked for and 6 is refused.
                result.Outcome = RestoreOutcome::NoSuchRecord;
            } else {
                result.Disagreement = FirstDisagreement(file, newest, read.LastSize);
                // Compared and no longer needed: emptied before the second pass fills the other
                // side.
                newest = RecordedState(RecordedState::Keep::NewestAfter, to);
                // With force the restore goes on, and the disagreement still stands in the result.
                if (result.Disagreement && !force) {
                    result.Outcome = RestoreOutcome::ChangedOutside;
                } else {
                    RecordedState oldest(RecordedState::Keep::OldestBefore, to);
                    tessolan::ReadHistory(Owner(), Unbelieved::LeaveAlone,
                                          [&](const HistoryRecord& r) { oldest.Add(r); });
                    result.Plan = RestorePlan(file, oldest);
                    if (result.Plan.empty()) result.Outcome = RestoreOutcome::NothingToDo;
                }
            }
        }
        if (result.Outcome == RestoreOutcome::Done) {
            // Checked like an install: the bytes that recognise the firmware are written over only
            // when the user says so, and never so that it is no longer recognised as its version.
            const IdentificationBytes& id = m_identity.Id;
            for (const JournalRange& range : result.Plan) {
                // Both ends are exclusive. With identification bytes at 100, length 4, a range of
                // 8 bytes at 102 overlaps and gives offset 102, while one starting at 104 does
                // not. The first overlapping range in plan order decides.
                if (range.Offset < id.Offset + id.Length &&
                    id.Offset < range.Offset + static_cast<int32_t>(range.New.size())) {
                    result.IdentificationOffset = std::max(range.Offset, id.Offset);
                    break;
                }
            }
            // A negative offset means that no range touches the identification bytes, and nothing
            // is asked.
            if (result.IdentificationOffset >= 0 &&
                !questions.Ask({.About = ApplyQuestion::Kind::RestoreIdentification,
                                .Text = std::string(texts::kRestoreIdBytesBefore) +
                                        HexDigits(static_cast<uint64_t>(result.IdentificationOffset)) +
                                        std::string(texts::kRestoreIdBytesAfter),
                                .Offset = result.IdentificationOffset})) {
                result.Outcome = RestoreOutcome::IdentificationKept;
            } else if (IdentifyFirmware(m_folders.Definitions, [&](int32_t offset, int32_t count) {
                           // Identified from the bytes as the plan would leave them, so a refusal
                           // comes before anything is written.
                           return BytesAfterPlan(file, result.Plan, offset, count);
                       }).Version != m_identity.Version) {
                result.Outcome = RestoreOutcome::NotRecognisedAfter;
                if (result.IdentificationOffset < 0) result.IdentificationOffset = id.Offset;
            }
        }
        if (result.Outcome == RestoreOutcome::Done) {
            if (dryRun) {
                // What the write would refuse before its first byte (a firmware with two names).
                CheckWritableFirmware(file);
            } else {
                // The bytes to write move into the unit and back, so that they are not held twice.
                std::vector<WriteUnit> units(1);
                WriteUnit& unit = units.front();
                unit.reserve(result.Plan.size());
                // Unit and plan keep the same order, which giveBack relies on to return each
                // range's bytes by index.
                for (JournalRange& range : result.Plan) unit.push_back({range.Offset, std::move(range.New)});
                const auto giveBack = [&] {
                    for (std::size_t i = 0; i < unit.size(); ++i) result.Plan[i].New = std::move(unit[i].Bytes);
                };
                std::optional<HistoryAppender> appender = OpenHistoryForWrite();
                // The appender can be used unchecked here, as a history that is off has ended in
                // NoHistory above.
                const CommitStep keep = [&](FirmwareFile& f, const JournalCommit& commit) {
                    HistoryRecord record = RecordOfWrite(commit, HistoryAction::Restore);
                    record.RestoredTo = static_cast<int64_t>(to);
                    Keep(*appender, f, std::move(record));
                };
                UnitResult written;
                try {
                    written = WriteJournaled(file, m_path, units, m_hook, keep, CheckRoomFor(&*appender)).front();
                } catch (...) {
                    giveBack();
                    // Throws its own error when the append failed; otherwise the write's failure
                    // goes on below.
                    UndoUnrecorded(&*appender);
                    throw;
                }
                giveBack();
                // A unit that was not written is an error here, not an outcome, and no history
                // record is claimed for it.
                if (written.Outcome != UnitOutcome::Written) throw UnitError(written);
                // What the opening for write reported replaces the report of the first read, but
                // only when there is something to tell.
                if (!m_historyKept.empty()) result.HistoryKept = std::exchange(m_historyKept, {});
                RereadCatalogue();
            }
        }
    }
    // Reached by refused restores too; only a throw leaves the scope without it.
    scope.Done();
    return result;
}

}  // namespace tessolan
