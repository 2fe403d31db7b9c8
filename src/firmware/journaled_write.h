#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "firmware/journal.h"
#include "text/errors.h"

namespace tessolan {

class FirmwareFile;

// The one way the firmware is written. A unit is what must be written all or nothing (one patch,
// or one options write): its ranges in write order.
struct WriteRange {
    int32_t Offset = 0;
    std::string Bytes;
};
using WriteUnit = std::vector<WriteRange>;

enum class UnitOutcome {
    Written,
    PastEnd,       // a range would start past the end of the file: nothing of the unit was written
    Failed,        // a write failed; what the unit had written was put back
    NotPutBack,    // a write failed and so did the putting back: the journal stays for the next open
    NotAttempted,  // left alone after an earlier unit could not be put back
};

struct UnitResult {
    UnitOutcome Outcome = UnitOutcome::Written;
    int32_t Offset = 0;    // PastEnd: where the refused range starts
    int64_t FileSize = 0;  // PastEnd: the file's size it was measured against
    std::string Failure;   // Failed, NotPutBack: the failure's text
};

// What the user reads about a unit that was not written (Windows-1251): a Failed unit's own
// input/output text; for the others, why nothing or everything will be put back. "" when Written.
std::string UnitFailureText(const UnitResult& result);

// A unit that was not written, as a failure: what() is UnitFailureText, Result() what happened.
class UnitError : public TessolanError {
public:
    explicit UnitError(UnitResult result);
    const UnitResult& Result() const noexcept { return m_result; }

private:
    UnitResult m_result;
};

// Test seam standing in for a failing disk or a crash. Called before the n-th range write of the
// whole action (Range), before each write that puts a failed unit back (PutBack), and after the
// last unit, before the firmware is flushed and the journal removed (Commit, n = ranges written).
// A std::exception thrown from it counts as that write's failure; anything else leaves the journal
// and the firmware exactly as a crash at that moment would. HistoryAppend: called by the session
// before it appends a write's record to the history (n = 0); a std::exception thrown there counts
// as the append's failure.
enum class WriteStep { Range, PutBack, Commit, HistoryAppend };
using WriteHook = std::function<void(WriteStep, std::size_t)>;

// What a journaled write has done, told before its journal is removed: the journal's id, the
// outcome of every unit, and the journal's ranges of the units written, in write order (their old
// bytes are the firmware's before the action). The firmware is flushed and still held.
struct JournalCommit {
    uint64_t JournalId = 0;
    const std::vector<UnitResult>* Results = nullptr;
    std::vector<JournalRange> Written;
};
// Called once, when at least one range was written: what is to be kept with the write (its history
// record) is kept here, so that a crash leaves both or, once the next open has undone the write,
// neither. What it throws leaves the journal, and the next open undoes the write.
using CommitStep = std::function<void(FirmwareFile& file, const JournalCommit& commit)>;
// Called once the journal is planned and before it is made, when there is anything to write: what
// the commit will need (room for the history record) is checked here, and what it throws stops
// the write with nothing written.
using PrepareStep = std::function<void(const Journal& journal)>;

// Writes the units into the firmware the caller holds open as file (a leftover journal recovered
// first, see RecoverFirmware). Before the first byte: every range is checked against the end of
// the file (a range may start at most at the end, as extended by the ranges before it), the old
// bytes of every range are read, and the journal beside the firmware is written and flushed. Then
// each unit is written; a unit whose write fails is put back from the bytes it replaced before the
// next one starts. Last the firmware is flushed and the journal removed. Units with nothing to
// write need no journal.
// Throws JournalError when the journal cannot be made (nothing written) or removed, and the
// flush's InOutError (the journal then stays and the next open undoes the action).
std::vector<UnitResult> WriteJournaled(FirmwareFile& file, const std::filesystem::path& firmwarePath,
                                       const std::vector<WriteUnit>& units, const WriteHook& hook = {},
                                       const CommitStep& commit = {}, const PrepareStep& prepare = {});

}  // namespace tessolan
