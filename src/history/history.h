#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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
//   u32      format version, 2
//   text     the firmware it describes: the recognised version (identification text)
//   records, each:
//     u32    length L of the body
//     L bytes body:
//       u64    sequence number: 1, 2, 3, ... without gaps
//       i64    time, seconds since 1970-01-01 UTC
//       u64    the id of the journal the write went through (JournalId)
//       u8     action (HistoryAction)
//       i64    for a restore, the record restored to; else -1
//       u64    the firmware's size after the write
//       text   the program's version
//       u32    number of patches; each: u8 change (HistoryChange), text id, text title, text version
//       u32    number of ranges; each: u32 offset, u32 length N, N bytes before, N bytes after
//     u64    FNV-1a 64 of the length and the body
// A record is appended inside its write's journal, so an append cut short is cut off again when
// that journal is rolled back: a bad last record found with no journal beside the firmware is
// damage, like a bad record anywhere else. Version 1, written by an earlier release, did not name
// its firmware and is not read.
enum class HistoryAction : uint8_t {
    Install = 1,
    Remove = 2,
    Options = 3,
    SetApply = 4,
    Restore = 5,
    Apply = 6,  // an Apply that installed some patches and removed others
};

// What a write did to one patch.
enum class HistoryChange : uint8_t { Install = 1, Remove = 2, Options = 3 };

struct HistoryPatch {
    std::string Id;
    std::string Title;
    std::string Version;
    HistoryChange Change = HistoryChange::Install;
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
    uint64_t SizeAfter = 0;
    std::string ProgramVersion;
    std::vector<HistoryPatch> Patches;
    std::vector<HistoryRange> Ranges;
    uint64_t Bytes = 0;  // bytes changed: as read, also when the ranges were not kept

    uint64_t BytesChanged() const noexcept;
};

// NAME-history beside the file the path leads to once every link is followed, beside its journal.
std::filesystem::path HistoryPathFor(const std::filesystem::path& firmwarePath);

// The largest history believed beside a firmware of that size.
uint64_t HistorySizeLimit(int64_t firmwareSize) noexcept;

// "install", "remove", "options", "set-apply", "restore", "apply".
std::string_view ActionName(HistoryAction action) noexcept;
// "installed", "removed", "options".
std::string_view ChangeName(HistoryChange change) noexcept;

// "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcTimeText(int64_t secondsSinceEpoch);

// An empty history of the firmware: the magic, the version and the firmware's name.
std::string HistoryHeader(std::string_view firmware);
// One record as appended (length, body, checksum).
std::string SerializeRecord(const HistoryRecord& record);

// Where a history's bytes are read from: its file, or bytes in memory.
class HistorySource {
public:
    virtual ~HistorySource() = default;
    virtual uint64_t Size() const = 0;
    // count bytes from offset into out; the caller stays below Size(). Throws on a read failure.
    virtual void Read(uint64_t offset, std::size_t count, std::string& out) = 0;
};

class MemoryHistory : public HistorySource {
public:
    explicit MemoryHistory(std::string_view bytes) : m_bytes(bytes) {}
    uint64_t Size() const override { return m_bytes.size(); }
    void Read(uint64_t offset, std::size_t count, std::string& out) override {
        out.assign(m_bytes.substr(static_cast<std::size_t>(offset), count));
    }

private:
    std::string_view m_bytes;
};

// What a history's bytes are. Complete: every record whole and in order. Torn: the bytes after the
// last whole record are a record cut short or with a wrong checksum, and nothing follows it (what a
// crash in an append leaves). Foreign: another magic or version, a record out of order or with
// bytes it cannot hold, or a bad record that others follow.
enum class HistoryParse { Complete, Torn, Foreign };

struct HistoryWalk {
    HistoryParse State = HistoryParse::Complete;
    bool HasHeader = false;  // false: an empty file (or, Torn, a header cut short)
    std::string Firmware;    // the firmware the header names
    uint64_t Records = 0;    // whole records
    uint64_t Valid = 0;      // bytes up to the end of the last whole record (or the header)
    uint64_t LastStart = 0;  // where the last whole record starts
    uint64_t LastNumber = 0;
    uint64_t LastJournalId = 0;
    std::optional<uint64_t> LastSize;  // the firmware's size after the last record
};

using RecordVisitor = std::function<void(const HistoryRecord&)>;

// Reads the records in order, each checked whole (checksum, fields, number one past the last)
// before each(record) is called; stops at the first that is not. Memory stays at one record.
HistoryWalk WalkHistory(HistorySource& source, const RecordVisitor& each = {});
// The quicker look of an append: every record's length, and only the last one read and checked.
HistoryWalk ScanHistory(HistorySource& source);

// The record of a completed write: the written ranges merged, Before the firmware's bytes before
// the action and After the new bytes in write order (later ranges win, as in the file; a unit that
// failed was put back, so only the written ones count), and only the bytes that changed kept, runs
// that differ joined over gaps of up to kJoinGap unchanged bytes. Number, Time and SizeAfter are
// left to the caller.
inline constexpr std::size_t kHistoryJoinGap = 8;
HistoryRecord RecordOfWrite(const JournalCommit& commit, HistoryAction action);

// One byte per offset of what the records after `after` say, kept in pages where they wrote: the
// newest record's After (what the firmware should hold now) or the oldest record's Before (what it
// held after record `after`). Records are added in the history's order.
class RecordedState {
public:
    enum class Keep { NewestAfter, OldestBefore };
    RecordedState(Keep keep, uint64_t after);
    ~RecordedState();
    RecordedState(RecordedState&&) noexcept;
    RecordedState& operator=(RecordedState&&) noexcept;

    void Add(const HistoryRecord& record);
    bool Empty() const noexcept { return m_count == 0; }
    // Calls each(offset, bytes) for every run of offsets that follow one another, in order.
    void ForEachRun(const std::function<void(int64_t offset, std::string_view bytes)>& each) const;

private:
    static constexpr int kPageBits = 16;
    struct Page {
        std::array<char, std::size_t{1} << kPageBits> Bytes{};
        std::array<uint64_t, (std::size_t{1} << kPageBits) / 64> Set{};
    };
    Keep m_keep;
    uint64_t m_after;
    uint64_t m_count = 0;
    std::vector<std::unique_ptr<Page>> m_pages;
};

// Where the firmware no longer holds what the history says (changed outside this program, or cut
// shorter): the first offset at which it lacks the newest record's bytes, or, when its size is not
// the one the last record left (lastSize), the smaller of the two sizes; whichever comes first.
std::optional<int64_t> FirstDisagreement(FirmwareFile& file, const RecordedState& newest,
                                         std::optional<uint64_t> lastSize);

// What a restore writes, from the oldest Before of the records after the restored one: only the
// bytes that differ from the firmware now, in runs: Old the bytes there now, New those written.
// Bytes past the end of the firmware are left out: a restore never makes it longer.
std::vector<JournalRange> RestorePlan(FirmwareFile& file, const RecordedState& oldest);

// The same from records in memory (tests, small histories).
std::optional<int64_t> FirstDisagreement(FirmwareFile& file, const std::vector<HistoryRecord>& records,
                                         uint64_t after = 0);
std::vector<JournalRange> RestorePlan(FirmwareFile& file, const std::vector<HistoryRecord>& records, uint64_t to);

}  // namespace tessolan
