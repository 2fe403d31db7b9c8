#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "firmware/journal_file.h"
#include "history/history.h"

namespace tessolan {

// The firmware a history is read or written for: its path, its size now and its recognised version.
struct HistoryOwner {
    std::filesystem::path Firmware;
    int64_t Size = 0;
    std::string Version;
};

// The history beside a firmware as found, or why it was not believed.
struct HistoryRead {
    enum class State {
        None,         // there is none
        Trusted,      // read: its records are those passed on
        KeptAside,    // not believed, renamed aside (KeptAs; empty when it could not be renamed)
        NotBelieved,  // not believed, left where it is (a look that changes no file)
    };
    State Found = State::None;
    std::filesystem::path Path;
    std::filesystem::path KeptAs;
    Distrust Why = Distrust::None;     // KeptAside, NotBelieved: why (NotOurs: damaged, or no history of ours)
    uint64_t Records = 0;              // Trusted: how many
    std::optional<uint64_t> LastSize;  // Trusted: the firmware's size after the last record
    bool WorthTelling() const noexcept { return Found == State::KeptAside || Found == State::NotBelieved; }
};

// What becomes of a history that is not believed: renamed aside (NAME.kept) and reported, or, for
// a look that must change no file (a dry run), only reported.
enum class Unbelieved { PutAside, LeaveAlone };

// Reads the history of the firmware held open by the caller, a record at a time: check(record) for
// each as it is read and checked, then, once the whole file is believed, list(record) for each in a
// second pass, so that nothing of a file found damaged further on is listed. Not believed: a file
// HistoryFile does not trust, another firmware's history, one damaged anywhere, also in its last
// record unless a journal beside the firmware shows that an append was interrupted (its rollback
// cuts the record off). Throws HistoryError when it cannot be read.
HistoryRead ReadHistory(const HistoryOwner& owner, Unbelieved unbelieved, const RecordVisitor& check,
                        const RecordVisitor& list = {});

// The history opened for the record of one write, before the write's journal is made, so that a
// history that cannot be written stops the write before it begins: made when missing, its end
// found and checked. A file not believed (as for ReadHistory) is put aside and a new history begun;
// Read() tells so.
class HistoryAppender {
public:
    // Throws HistoryError when it cannot be opened, made or put aside; nothing is written then.
    static HistoryAppender Open(const HistoryOwner& owner);
    HistoryAppender(HistoryAppender&&) noexcept;
    HistoryAppender& operator=(HistoryAppender&&) noexcept;
    ~HistoryAppender();

    const HistoryRead& Read() const noexcept;
    const std::filesystem::path& Path() const noexcept;
    // Throws HistoryError when the system tells there is no room for a record of up to bytes.
    void CheckRoom(uint64_t bytes) const;
    // Appends the record numbered one past the last, timed now, and flushes it. Throws HistoryError;
    // what it began to write is cut off by Undo.
    void Append(HistoryRecord record, int64_t now);
    // Cuts off what Append wrote or began to write (its write was undone). Throws HistoryError.
    void Undo();

private:
    struct State;
    explicit HistoryAppender(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// Called when the journal's write has been undone: its record goes with it, and so does an append
// of it that was cut short. A history that is missing, not believed or ends otherwise is left
// alone; true when something was cut. Throws HistoryError when the cut fails.
bool CutHistoryRecord(const std::filesystem::path& firmwarePath, int64_t firmwareSize, uint64_t journalId);

// The history's text for the user (Windows-1251) when it was not believed; empty otherwise.
std::string HistoryKeptText(const HistoryRead& read);

}  // namespace tessolan
