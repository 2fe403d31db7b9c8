#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/journal_file.h"
#include "history/history.h"

namespace tessolan {

// The history beside a firmware as read, or why it was not believed.
struct HistoryRead {
    enum class State { None, Trusted, KeptAside };
    State Found = State::None;
    std::vector<HistoryRecord> Records;  // Trusted: the whole records (a torn last append ignored)
    std::filesystem::path Path;
    std::filesystem::path KeptAs;   // KeptAside: its new name (empty when it could not be renamed)
    Distrust Why = Distrust::None;  // KeptAside: why (NotOurs: damaged, or no history of ours)
    bool WorthTelling() const noexcept { return Found == State::KeptAside; }
};

// Reads the history of the firmware (of size bytes) held open by the caller. A file of its name that
// is not believed (see HistoryFile) or not a history of ours is renamed aside (NAME.kept) and
// reported; reading then goes on as if there were none. Throws HistoryError when it cannot be read.
HistoryRead ReadHistory(const std::filesystem::path& firmwarePath, int64_t firmwareSize);

// Appends the record after the last whole one, numbered one past it and timed now (seconds since
// 1970, UTC), cutting a torn append off first; makes the history when there is none. A file not
// believed is put aside first and a new history begun: the returned read tells so (its Records are
// not read). The record is flushed before this returns. Throws HistoryError.
HistoryRead AppendHistory(const std::filesystem::path& firmwarePath, int64_t firmwareSize, HistoryRecord record,
                          int64_t now);

// Called before a write's journal is made: an empty history when there is none, so that the
// journal's flush of the folder makes its name durable and the first record needs no flush of the
// folder of its own. Whatever is there is left alone. Throws HistoryError.
void PrepareHistory(const std::filesystem::path& firmwarePath);

// Removes the last whole record when it names the journal (its write has just been undone); true
// when it did. A history that is missing, not believed or named otherwise is left alone. Throws
// HistoryError when the cut fails.
bool CutHistoryRecord(const std::filesystem::path& firmwarePath, int64_t firmwareSize, uint64_t journalId);

// The history's text for the user (Windows-1251) when it was put aside; empty otherwise.
std::string HistoryKeptText(const HistoryRead& read);

}  // namespace tessolan
