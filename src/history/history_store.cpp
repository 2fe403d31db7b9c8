/*
 * Reads, extends and cuts the history beside a firmware, and decides whether the one found is
 * believed. Reading and appending both walk the file and let Judge weigh the result; NotBelieved
 * then reports a rejected file or renames it aside. For one write, HistoryAppender::Open finds the
 * end of the file, CheckRoom and Append build on that end, and Undo cuts back to where Append
 * began. CutHistoryRecord makes the same kind of cut without an appender, finding the record by
 * its journal id.
 */
#include "history/history_store.h"

#include <system_error>

#include "firmware/journal.h"
#include "history/history_file.h"
#include "text/path_text.h"
#include "text/texts.h"

namespace tessolan {

namespace {

// Whether an interrupted write's journal lies beside the firmware: a torn last record is then the
// record of that write, which its rollback cuts off.
bool JournalBeside(const std::filesystem::path& firmwarePath) {
    std::error_code error;
    // symlink_status looks at the name itself, so even a dangling link counts as a journal, and
    // the error argument keeps a failed query from throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(JournalPathFor(firmwarePath), error));
}

// What the walk found, as the reasons the file is not believed; None when it is.
Distrust Judge(const HistoryWalk& walk, const HistoryOwner& owner) {
    if (walk.State == HistoryParse::Foreign) return Distrust::NotOurs;
    if (walk.State == HistoryParse::Torn && !JournalBeside(owner.Firmware)) return Distrust::NotOurs;
    // Without a header there is no version to compare, so a file that has none yet is not taken
    // for another firmware's.
    if (walk.HasHeader && walk.Firmware != owner.Version) return Distrust::OtherFirmware;
    return Distrust::None;
}

// file is null when HistoryFile::Open itself distrusted the file, as its handle is closed by then.
// The count and last size are cleared so that nothing of a rejected file is passed on.
void NotBelieved(HistoryRead& read, HistoryFile* file, Distrust why, Unbelieved unbelieved) {
    read.Why = why;
    read.Records = 0;
    read.LastSize.reset();
    if (unbelieved == Unbelieved::LeaveAlone) {
        read.Found = HistoryRead::State::NotBelieved;
        return;
    }
    if (file) file->Close();  // Windows renames no file held open
    read.Found = HistoryRead::State::KeptAside;
    read.KeptAs = KeepJournalAside(read.Path);
}

}  // namespace

HistoryRead ReadHistory(const HistoryOwner& owner, Unbelieved unbelieved, const RecordVisitor& check,
                        const RecordVisitor& list) {
    HistoryRead read;
    read.Path = HistoryPathFor(owner.Firmware);
    HistoryFile file = HistoryFile::Open(read.Path, owner.Firmware, HistorySizeLimit(owner.Size),
                                         HistoryFile::Access::Read);
    if (file.Found() == HistoryFile::State::None) return read;
    if (file.Found() == HistoryFile::State::Untrusted) {
        NotBelieved(read, nullptr, file.Why(), unbelieved);
        return read;
    }
    // check sees the records before the file is judged, so what it gathers counts only if Found
    // ends as Trusted.
    const HistoryWalk walk = WalkHistory(file, check);
    if (const Distrust why = Judge(walk, owner); why != Distrust::None) {
        NotBelieved(read, &file, why, unbelieved);
        return read;
    }
    read.Found = HistoryRead::State::Trusted;
    read.Records = walk.Records;
    read.LastSize = walk.LastSize;
    // The second walk uses the same open file; on Windows its sharing mode keeps writers out
    // between the two passes.
    if (list) {
        WalkHistory(file, list);
    }
    return read;
}

// Tail is the end as Open found it and Append does not move it on, so one appender serves one
// record. File is set before Open returns an appender.
struct HistoryAppender::State {
    HistoryOwner Owner;
    HistoryRead Read;
    std::optional<HistoryFile> File;
    HistoryWalk Tail;
    std::optional<uint64_t> AppendedAt;  // where the append began to write
};

HistoryAppender::HistoryAppender(std::unique_ptr<State> state) : m_state(std::move(state)) {}
HistoryAppender::HistoryAppender(HistoryAppender&&) noexcept = default;
HistoryAppender& HistoryAppender::operator=(HistoryAppender&&) noexcept = default;
HistoryAppender::~HistoryAppender() = default;

HistoryAppender HistoryAppender::Open(const HistoryOwner& owner) {
    auto state = std::make_unique<State>();
    state->Owner = owner;
    HistoryRead& read = state->Read;
    read.Path = HistoryPathFor(owner.Firmware);
    const uint64_t limit = HistorySizeLimit(owner.Size);
    HistoryFile file = HistoryFile::Open(read.Path, owner.Firmware, limit, HistoryFile::Access::Create);
    if (file.Found() == HistoryFile::State::Untrusted) {
        NotBelieved(read, nullptr, file.Why(), Unbelieved::PutAside);
    } else {
        state->Tail = ScanHistory(file);
        if (const Distrust why = Judge(state->Tail, owner); why != Distrust::None) {
            NotBelieved(read, &file, why, Unbelieved::PutAside);
        } else {
            // A file just made has no valid bytes, so it is reported as None although it now
            // exists.
            read.Found = state->Tail.Valid > 0 ? HistoryRead::State::Trusted : HistoryRead::State::None;
            read.Records = state->Tail.Records;
            state->File.emplace(std::move(file));
            return HistoryAppender(std::move(state));
        }
    }
    // A history that could not be put aside is not written over.
    if (read.KeptAs.empty())
        throw HistoryError("Cannot write the history: a file of its name is in the way", read.Path);
    // Drops what was scanned from the file put aside, so that it decides neither the place nor the
    // number of the next record.
    state->Tail = {};
    HistoryFile fresh = HistoryFile::Open(read.Path, owner.Firmware, limit, HistoryFile::Access::Create);
    // The old name has been freed, so Create should give an empty file; anything else means that
    // another file took the name in between, and it is not written over.
    if (fresh.Found() != HistoryFile::State::Trusted || fresh.Size() != 0)
        throw HistoryError("Cannot write the history: a file of its name is in the way", read.Path);
    state->File.emplace(std::move(fresh));
    return HistoryAppender(std::move(state));
}

const HistoryRead& HistoryAppender::Read() const noexcept {
    return m_state->Read;
}

const std::filesystem::path& HistoryAppender::Path() const noexcept {
    return m_state->Read.Path;
}

void HistoryAppender::CheckRoom(uint64_t bytes) const {
    // Append writes the header together with the first record, so its size is counted while the
    // file has none.
    const uint64_t header = m_state->Tail.HasHeader ? 0 : HistoryHeader(m_state->Owner.Version).size();
    if (!m_state->File->HasRoomFor(bytes + header))
        throw HistoryError("Cannot write the history: no room for the record of this write (" +
                               InOutError::TextFor(kErrDiskFull) + ")",
                           m_state->Read.Path);
}

void HistoryAppender::Append(HistoryRecord record, int64_t now) {
    const HistoryWalk& tail = m_state->Tail;
    record.Number = tail.LastNumber + 1;
    record.Time = now;
    // A new history starts with its header; a torn append before it (its journal's rollback not
    // done yet) is cut off.
    const uint64_t at = tail.HasHeader ? tail.Valid : 0;
    std::string bytes = tail.HasHeader ? std::string() : HistoryHeader(m_state->Owner.Version);
    bytes += SerializeRecord(record);
    // Set before the writing starts, so that Undo can also cut off an append that failed halfway.
    m_state->AppendedAt = at;
    m_state->File->WriteAt(at, bytes);
}

void HistoryAppender::Undo() {
    if (!m_state->AppendedAt) return;
    m_state->File->WriteAt(*m_state->AppendedAt, {});
    // Cleared only after the cut has succeeded; if WriteAt throws, Undo can be called again.
    m_state->AppendedAt.reset();
}

bool CutHistoryRecord(const std::filesystem::path& firmwarePath, int64_t firmwareSize, uint64_t journalId) {
    const std::filesystem::path path = HistoryPathFor(firmwarePath);
    // Write access, unlike Create, leaves a missing history missing.
    HistoryFile file = HistoryFile::Open(path, firmwarePath, HistorySizeLimit(firmwareSize),
                                         HistoryFile::Access::Write);
    if (file.Found() != HistoryFile::State::Trusted) return false;
    const HistoryWalk tail = ScanHistory(file);
    if (tail.State == HistoryParse::Torn) {
        // The record of the undone write, cut short.
        file.WriteAt(tail.HasHeader ? tail.Valid : 0, {});
        return true;
    }
    // Only the last record can go, and only if it carries this journal's id: when the write failed
    // before its record was appended, the last record belongs to an earlier write and stays.
    if (tail.State == HistoryParse::Foreign || tail.Records == 0 || tail.LastJournalId != journalId) return false;
    file.WriteAt(tail.LastStart, {});
    return true;
}

std::string HistoryKeptText(const HistoryRead& read) {
    // The path shown is where the file is now: the new name if it was renamed, otherwise the old
    // one.
    if (!read.WorthTelling()) return {};
    return std::string(texts::kHistoryKept) + std::string(DistrustText(read.Why, Distrusted::History)) +
           std::string(texts::kKeptForInspection) + "\n" + PathText(read.KeptAs.empty() ? read.Path : read.KeptAs);
}

HistoryError::HistoryError(const std::string& reason, const std::filesystem::path& file)
    : FileError(reason + ":\n" + PathText(file), PathText(file), reason) {}

}  // namespace tessolan
