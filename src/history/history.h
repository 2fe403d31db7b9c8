#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/journal.h"
#include "firmware/journaled_write.h"

namespace tessolan {

class FirmwareFile;

// The history beside a firmware, NAME-history (fw.cla -> fw.cla-history): one record after each
// completed write, so that any earlier state can be brought back without the patch files. The
// firmware does not need it; deleting it only forgets the past.
//
// Format, integers little-endian, texts as u32 length and bytes (Windows-1251):
//   8 bytes  magic "TSLHIST\x1A"
//   u32      format version, 1
//   records, each:
//     u32    length L of the body
//     L bytes body:
//       u64    sequence number (1, 2, ... as appended)
//       i64    time, seconds since 1970-01-01 UTC
//       u64    the id of the journal the write went through (JournalId)
//       u8     action (HistoryAction)
//       i64    for a restore, the record restored to; else -1
//       text   the program's version
//       u32    number of patches; each: text id, text title, text version
//       u32    number of ranges; each: u32 offset, u32 length N, N bytes before, N bytes after
//     u64    FNV-1a 64 of the length and the body
// A record that runs past the end of the file, or the last one with a wrong checksum, is a torn
// append: it is ignored, and the next append cuts it off.
enum class HistoryAction : uint8_t { Install = 1, Remove = 2, Options = 3, SetApply = 4, Restore = 5 };

struct HistoryPatch {
    std::string Id;
    std::string Title;
    std::string Version;
};

// Only bytes that changed: Before and After differ at the ends of every range.
struct HistoryRange {
    int32_t Offset = 0;
    std::string Before;
    std::string After;  // same length as Before
};

struct HistoryRecord {
    uint64_t Number = 0;
    int64_t Time = 0;
    uint64_t JournalId = 0;
    HistoryAction Action = HistoryAction::Install;
    int64_t RestoredTo = -1;
    std::string ProgramVersion;
    std::vector<HistoryPatch> Patches;
    std::vector<HistoryRange> Ranges;

    uint64_t BytesChanged() const noexcept;
};

// NAME-history beside the file the path leads to once every link is followed, beside its journal.
std::filesystem::path HistoryPathFor(const std::filesystem::path& firmwarePath);

// The largest history read whole; anything larger beside a firmware is not believed.
uint64_t HistorySizeLimit(int64_t firmwareSize) noexcept;

// "install", "remove", "options", "set-apply", "restore".
std::string_view ActionName(HistoryAction action) noexcept;

// "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcTimeText(int64_t secondsSinceEpoch);

// An empty history: the magic and the version.
std::string HistoryHeader();
// One record as appended (length, body, checksum).
std::string SerializeRecord(const HistoryRecord& record);

// What a history file's bytes are. Complete: every record whole. Torn: the last append did not
// finish; Records hold those before it and Valid where it starts. Foreign: another magic or version,
// or a record with a wrong checksum that other records follow (damaged, not torn).
enum class HistoryParse { Complete, Torn, Foreign };
struct ParsedHistory {
    HistoryParse State = HistoryParse::Complete;
    std::vector<HistoryRecord> Records;
    std::size_t Valid = 0;      // bytes up to the end of the last whole record
    std::size_t LastStart = 0;  // where the last whole record starts
};
ParsedHistory ParseHistory(std::string_view bytes);

// What an append needs, found without reading every record: where the last whole record starts and
// ends, its number and its journal. Only the last record's checksum is checked (a damaged one
// before it is found by ParseHistory when the history is read). Torn as ParseHistory says; Foreign
// only for another magic or version.
struct HistoryTail {
    HistoryParse State = HistoryParse::Complete;
    std::size_t Valid = 0;
    std::size_t LastStart = 0;
    uint64_t LastNumber = 0;  // 0: no record
    uint64_t LastJournalId = 0;
};
HistoryTail ScanHistory(std::string_view bytes);

// The record of a completed write: the written ranges merged, Before the firmware's bytes before
// the action and After the new bytes in write order (later ranges win, as in the file; a unit that
// failed was put back, so only the written ones count), and only the bytes that changed kept.
// Number and Time are left to the append.
HistoryRecord RecordOfWrite(const JournalCommit& commit, HistoryAction action);

// Where the firmware no longer holds the bytes the newest record touching a byte wrote there
// (changed outside this program, or cut shorter): the first such offset of the records after
// `after` (0: all), or none.
std::optional<int64_t> FirstDisagreement(FirmwareFile& file, const std::vector<HistoryRecord>& records,
                                         uint64_t after = 0);

// What a restore to record `to` writes: every byte written by the records after it, back to the
// bytes it held after record `to` (before the first record when to is 0); only the bytes that differ
// from the firmware now, in runs: Old the bytes there now, New those written. Bytes past the end of
// the firmware are left out: a restore never makes it longer.
std::vector<JournalRange> RestorePlan(FirmwareFile& file, const std::vector<HistoryRecord>& records, uint64_t to);

}  // namespace tessolan
