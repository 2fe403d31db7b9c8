/*
 * Checks the history format in memory, the file kept beside a firmware, and what restores and
 * comparisons derive from records. The format tests build bytes from a header and serialized
 * records, sometimes damage them, and walk them back. The file tests share a temporary folder
 * holding a 64-byte firmware; they append, read or cut its history and look at the state reported
 * and at what is left on disk. The last tests put a firmware's bytes against its records, where
 * each range carries the bytes before and after one write and the records are given in number
 * order.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "firmware/firmware_file.h"
#include "firmware/journal.h"
#include "history/history.h"
#include "history/history_file.h"
#include "history/history_store.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

using test::ReadFile;
using test::WriteFile;

constexpr char kVersion[] = "FW1";

// Each range is an offset, the bytes before and the bytes after. The time follows from the number,
// so record 1 gets 1700000001. Tests that go through the appender pass number 0, because the
// appender sets both the number and the time itself.
HistoryRecord Record(uint64_t number, std::vector<HistoryRange> ranges, uint64_t journal = 7) {
    HistoryRecord record;
    record.Number = number;
    record.Time = 1700000000 + static_cast<int64_t>(number);
    record.JournalId = journal;
    record.ProgramVersion = "test";
    record.SizeAfter = 64;
    record.Patches = {{"id", test::Cp("Патч"), "1.0", HistoryChange::Install}};
    record.Ranges = std::move(ranges);
    return record;
}

// Puts the records after the header exactly as given, with no numbering or check, so a test can
// also build a history whose numbers are out of order.
std::string HistoryOf(const std::vector<HistoryRecord>& records, std::string_view firmware = kVersion) {
    std::string bytes = HistoryHeader(firmware);
    for (const HistoryRecord& record : records) bytes += SerializeRecord(record);
    return bytes;
}

// A record's bytes with its body changed by edit and its checksum made right again, so that only
// the fields decide whether it is read.
std::string Resealed(const HistoryRecord& record, const std::function<void(std::string& body)>& edit) {
    const std::string whole = SerializeRecord(record);
    // A serialized record is a 4-byte length, the body and an 8-byte checksum. Starting at 4 and
    // taking 12 bytes less than the whole leaves the body alone.
    std::string body = whole.substr(4, whole.size() - 12);
    edit(body);
    std::string out;
    // The length is taken after the edit, since an edit may lengthen the body, as the case with a
    // byte left over does.
    PutU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    // The checksum covers the length as well as the body. The argument is worked out before PutU64
    // appends anything, so the sum does not include itself.
    PutU64(out, Fnv1a64(out));
    return out;
}

// The bytes parsed whole: the walk and the records it passed on.
struct Parsed {
    HistoryWalk Walk;
    std::vector<HistoryRecord> Records;
};
Parsed Parse(std::string_view bytes) {
    MemoryHistory source(bytes);
    Parsed parsed;
    // The walk hands each record over by reference, and push_back copies it, so the result can be
    // looked at after the walk is done.
    parsed.Walk = WalkHistory(source, [&](const HistoryRecord& record) { parsed.Records.push_back(record); });
    return parsed;
}

TEST(HistoryFormat, RecordsReadBackAsWritten) {
    HistoryRecord restore = Record(2, {{5, "\x01\x02", "\xAA\xBB"}});
    restore.Action = HistoryAction::Restore;
    restore.RestoredTo = 0;
    // Differs from the 64 that Record sets, so the walk's LastSize below can only have come from
    // the second record.
    restore.SizeAfter = 1 << 20;
    restore.Patches = {{"a", "A", "1", HistoryChange::Install}, {"b", "B", "2", HistoryChange::Remove}};
    const Parsed parsed = Parse(HistoryOf({Record(1, {{0x10, "ab", "cd"}, {0x40, "x", "y"}}), restore}));
    ASSERT_EQ(parsed.Walk.State, HistoryParse::Complete);
    EXPECT_EQ(parsed.Walk.Firmware, kVersion);
    ASSERT_EQ(parsed.Records.size(), 2u);
    const HistoryRecord& first = parsed.Records[0];
    EXPECT_EQ(first.Number, 1u);
    EXPECT_EQ(first.Time, 1700000001);
    EXPECT_EQ(first.Patches[0].Title, test::Cp("Патч"));
    ASSERT_EQ(first.Ranges.size(), 2u);
    EXPECT_EQ(first.Ranges[1].Offset, 0x40);
    EXPECT_EQ(first.Ranges[0].After, "cd");
    // Sums the lengths of the ranges: two bytes at 0x10 and one at 0x40.
    EXPECT_EQ(first.BytesChanged(), 3u);
    const HistoryRecord& second = parsed.Records[1];
    EXPECT_EQ(second.Action, HistoryAction::Restore);
    EXPECT_EQ(second.RestoredTo, 0);
    EXPECT_EQ(second.SizeAfter, 1u << 20);
    EXPECT_EQ(second.Patches[1].Change, HistoryChange::Remove);
    EXPECT_EQ(parsed.Walk.LastSize, 1u << 20);
    EXPECT_EQ(parsed.Walk.Records, 2u);
}

// Only the last append can have been cut short (Torn); anything else wrong is damage (Foreign).
// The append's quicker look finds the same end and the last whole record's number.
TEST(HistoryFormat, TornLastRecordAndDamageAreToldApart) {
    // A complete history of one record. The cases append to it whole or partial copies of the next
    // record, or change its header, so one.size() is where the undamaged part ends.
    const std::string one = HistoryOf({Record(1, {{0, "a", "b"}})});
    const std::string two = SerializeRecord(Record(2, {{9, "c", "d"}}));
    std::string wrongSum = two;
    // Flips one bit in the last byte, which belongs to the checksum. The length stays right, so
    // the record's end can still be found: with nothing behind it the record counts as torn, with
    // another record behind it as damage.
    wrongSum.back() = static_cast<char>(wrongSum.back() ^ 1);
    // Records is how many records the walk passes on before it stops. In the last case the numbers
    // go from the largest value to 0, which unsigned addition of one would accept as the next
    // number; the history is refused with no record passed on, as its first number is not 1.
    struct Case {
        const char* Name;
        std::string Bytes;
        HistoryParse State;
        std::size_t Records;
        bool QuickLookSees = true;  // the append's look, which checks only the last record, sees it
    } cases[] = {
        {"header cut short", HistoryHeader(kVersion).substr(0, 5), HistoryParse::Torn, 0},
        {"firmware name cut short", HistoryHeader(kVersion).substr(0, 18), HistoryParse::Torn, 0},
        {"length cut short", one + two.substr(0, 3), HistoryParse::Torn, 1},
        {"body cut short", one + two.substr(0, two.size() - 9), HistoryParse::Torn, 1},
        {"checksum cut short", one + two.substr(0, two.size() - 1), HistoryParse::Torn, 1},
        {"wrong checksum at the end", one + wrongSum, HistoryParse::Torn, 1},
        {"wrong checksum before another", one + wrongSum + two, HistoryParse::Foreign, 1, false},
        {"another magic", "TSLJRNL\x1A" + one.substr(8), HistoryParse::Foreign, 0},
        {"the earlier format", one.substr(0, 8) + std::string("\x01\x00\x00\x00", 4) + one.substr(12),
         HistoryParse::Foreign, 0},
        {"a number out of order", one + SerializeRecord(Record(3, {{9, "c", "d"}})), HistoryParse::Foreign, 1},
        {"a first number that is not 1", HistoryOf({Record(2, {{9, "c", "d"}})}), HistoryParse::Foreign, 0},
        {"numbers running over the largest",
         HistoryOf({Record(UINT64_MAX, {{9, "c", "d"}})}) + SerializeRecord(Record(0, {})), HistoryParse::Foreign, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Parsed parsed = Parse(c.Bytes);
        EXPECT_EQ(parsed.Walk.State, c.State);
        EXPECT_EQ(parsed.Records.size(), c.Records);
        MemoryHistory source(c.Bytes);
        const HistoryWalk tail = ScanHistory(source);
        if (c.State == HistoryParse::Torn) {
            // Valid is the length of the part worth keeping: all of the first record when one was
            // read, but 0 when the header itself is cut, because no part of a header is of use
            // alone.
            EXPECT_EQ(parsed.Walk.Valid, c.Records ? one.size() : 0u);
            EXPECT_EQ(tail.State, HistoryParse::Torn);
            EXPECT_EQ(tail.Valid, parsed.Walk.Valid);
            // Numbers start at 1 and rise by one, so the last number equals the count of whole
            // records, and 0 means that there is none.
            EXPECT_EQ(tail.LastNumber, c.Records);
        } else if (c.QuickLookSees) {
            // Nothing is asserted about the quick look where QuickLookSees is false: the bad
            // record there stands before a whole one, and only the full walk checks it.
            EXPECT_EQ(tail.State, HistoryParse::Foreign);
        }
    }
    // An empty file is a history not begun.
    const Parsed empty = Parse("");
    // Complete alone does not say that a header was read; HasHeader tells an empty file from a
    // history with no records yet.
    EXPECT_EQ(empty.Walk.State, HistoryParse::Complete);
    EXPECT_FALSE(empty.Walk.HasHeader);
}

// A record whose checksum holds is still read only when every field is one the program writes.
TEST(HistoryFormat, ARecordIsReadOnlyWithFieldsThatHold) {
    const HistoryRecord record = Record(1, {{4, "a", "b"}});
    // Three fields of 8 bytes come first, which makes 24.
    constexpr std::size_t kActionAt = 24;  // after the number, time and journal
    // This offset depends on the length of the version that Record sets: a longer text than "test"
    // would move the patch's change byte, and the edit would hit another field.
    constexpr std::size_t kChangeAt = 53;  // the first patch's, after the action, restored-to, size, "test", count
    struct Case {
        const char* Name;
        std::function<void(std::string&)> Edit;
        bool Read;
    } cases[] = {
        {"as written", [](std::string&) {}, true},
        {"the last action, apply", [](std::string& b) { b[kActionAt] = 6; }, true},
        {"an action after the last", [](std::string& b) { b[kActionAt] = 7; }, false},
        {"an action of 0", [](std::string& b) { b[kActionAt] = 0; }, false},
        {"a byte left over", [](std::string& b) { b += '\0'; }, false},
        {"a patch's change of 0", [](std::string& b) { b[kChangeAt] = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string bytes = HistoryHeader(kVersion) + Resealed(record, c.Edit);
        const Parsed parsed = Parse(bytes);
        EXPECT_EQ(parsed.Records.size(), c.Read ? 1u : 0u);
        // A refused record is the last one here, so the walk reports Torn and not Foreign,
        // although its checksum is right.
        EXPECT_EQ(parsed.Walk.State, c.Read ? HistoryParse::Complete : HistoryParse::Torn);
    }
}

// Covers the epoch itself, the leap day of 2000, a century year that does have one, and the last
// second of a year.
TEST(HistoryFormat, TimesAreWrittenInUtc) {
    EXPECT_EQ(UtcTimeText(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcTimeText(951782400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(UtcTimeText(1798761599), "2026-12-31T23:59:59Z");
}

// Changed runs are joined over unchanged gaps shorter than a range's own header: one more byte
// and they are two ranges.
TEST(HistoryFormat, ARecordJoinsChangedRunsOverShortGapsOnly) {
    // Tries the longest gap that is still joined and the shortest one that is not.
    for (const std::size_t gap : {kHistoryJoinGap - 1, kHistoryJoinGap}) {
        SCOPED_TRACE(gap);
        JournalCommit commit;
        // One changed byte at each end with gap unchanged bytes between them makes gap + 2.
        const std::string old(gap + 2, '\0');
        std::string written = old;
        written.front() = 'a';
        written.back() = 'b';
        commit.Written.push_back({100, old, written});
        const HistoryRecord record = RecordOfWrite(commit, HistoryAction::Install);
        ASSERT_EQ(record.Ranges.size(), gap < kHistoryJoinGap ? 1u : 2u);
        // A joined range counts the unchanged bytes it spans, so the figure is gap + 2; two
        // separate ranges count one byte each.
        EXPECT_EQ(record.BytesChanged(), gap < kHistoryJoinGap ? gap + 2 : 2u);
    }
}

// The bound is 64 MiB plus sixteen times the firmware's size: 1000 bytes add 16000.
TEST(HistoryFormat, TheBoundGrowsWithTheFirmware) {
    EXPECT_EQ(HistorySizeLimit(0), uint64_t{64} << 20);
    EXPECT_EQ(HistorySizeLimit(1000), 16000 + (uint64_t{64} << 20));
}

class HistoryFileTest : public ::testing::Test {
protected:
    // The size has to agree with the 64 in Owner and with the SizeAfter that Record sets.
    void SetUp() override { WriteFile(Firmware(), std::string(64, '\0')); }
    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }
    std::filesystem::path History() const { return m_dir / "fw.cla-history"; }
    HistoryOwner Owner(std::string version = kVersion) const { return {Firmware(), 64, std::move(version)}; }
    // Firmware bytes as a string of 64, with the given ranges written.
    void SetFirmware(const std::vector<std::pair<int, std::string>>& writes) {
        // Starts from zeros every time, so writes of an earlier call do not carry over. A range
        // has to end by offset 64, since replace would lengthen the string past it.
        std::string bytes(64, '\0');
        for (const auto& [offset, data] : writes) bytes.replace(static_cast<std::size_t>(offset), data.size(), data);
        WriteFile(Firmware(), bytes);
    }
    void Append(HistoryRecord record, int64_t now = 100) {
        // Opens a new appender for each record, so the next number has to come from what is on
        // disk and not from an object kept in memory.
        HistoryAppender appender = HistoryAppender::Open(Owner());
        appender.Append(std::move(record), now);
    }
    // By default this is more than a look: a history that is not believed gets moved away. Tests
    // that need the file left in place pass LeaveAlone.
    std::vector<HistoryRecord> Records(Unbelieved unbelieved = Unbelieved::PutAside) {
        std::vector<HistoryRecord> records;
        ReadHistory(Owner(), unbelieved, [&](const HistoryRecord& r) { records.push_back(r); });
        return records;
    }
    test::TempDir m_dir;
};

TEST_F(HistoryFileTest, AppendNumbersRecordsNamesTheFirmwareAndIsOwnerOnly) {
    // Both records carry number 0 and a time of their own; the numbers and times read back below
    // come from the appender and its now argument.
    Append(Record(0, {{1, std::string(1, '\0'), "a"}}));
    Append(Record(0, {{2, std::string(1, '\0'), "b"}}), 200);
    const Parsed parsed = Parse(ReadFile(History()));
    ASSERT_EQ(parsed.Walk.State, HistoryParse::Complete);
    EXPECT_EQ(parsed.Walk.Firmware, kVersion);
    ASSERT_EQ(parsed.Records.size(), 2u);
    EXPECT_EQ(parsed.Records[1].Number, 2u);
    EXPECT_EQ(parsed.Records[1].Time, 200);
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(History().c_str(), &st), 0);
    // Compares all the permission bits, so a bit for the group or for others fails the test as
    // surely as a missing owner bit.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

// A torn last record is what a crash in an append leaves, and that append's journal is still beside
// the firmware: its rollback cuts the record. Without a journal it can only be damage, and it is
// told, never dropped quietly.
TEST_F(HistoryFileTest, ATornLastRecordIsToleratedOnlyBesideItsJournal) {
    Append(Record(0, {{1, std::string(1, '\0'), "a"}}, 11));
    const std::string whole = ReadFile(History());
    WriteFile(History(), whole + "\x40\x00\x00\x00torn");
    // The content is no real journal: for the read below, it is enough that a file of this name
    // exists.
    WriteFile(JournalPathFor(Firmware()), "a journal");
    EXPECT_EQ(Records(Unbelieved::LeaveAlone).size(), 1u);
    // The whole record has journal 11, and the call names 22. The cut still succeeds, because it
    // takes off only the torn tail, and the record of 11 stays.
    EXPECT_TRUE(CutHistoryRecord(Firmware(), 64, 22));  // the rollback of the torn record's journal
    EXPECT_EQ(ReadFile(History()), whole);

    std::filesystem::remove(JournalPathFor(Firmware()));
    WriteFile(History(), whole + "\x40\x00\x00\x00torn");
    // With the journal gone, the same bytes are no longer tolerated. The empty callback is
    // allowed: only the verdict is wanted here.
    HistoryRead read = ReadHistory(Owner(), Unbelieved::LeaveAlone, {});
    EXPECT_EQ(read.Found, HistoryRead::State::NotBelieved);
    EXPECT_EQ(read.Why, Distrust::NotOurs);
    EXPECT_TRUE(std::filesystem::exists(History()));  // a look changes no file
    read = ReadHistory(Owner(), Unbelieved::PutAside, {});
    EXPECT_EQ(read.Found, HistoryRead::State::KeptAside);
    EXPECT_FALSE(std::filesystem::exists(History()));
}

TEST_F(HistoryFileTest, CutRemovesOnlyARecordOfThatJournal) {
    Append(Record(0, {{1, std::string(1, '\0'), "a"}}, 11));
    Append(Record(0, {{2, std::string(1, '\0'), "b"}}, 22));
    // Journal 11 did write a record, but one of journal 22 stands after it. Cutting there would
    // take the later record too, so the call refuses and changes nothing.
    EXPECT_FALSE(CutHistoryRecord(Firmware(), 64, 11));  // not the last one
    EXPECT_TRUE(CutHistoryRecord(Firmware(), 64, 22));
    // Reading the remaining record also shows that the cut fell on a record's edge, since a
    // leftover piece without a journal would not be believed.
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_FALSE(CutHistoryRecord(m_dir / "none.cla", 64, 22));
}

// Another firmware's history is never used to write: put aside and a new one begun.
TEST_F(HistoryFileTest, AnotherFirmwaresHistoryIsPutAside) {
    WriteFile(History(), HistoryOf({Record(1, {{0, std::string(1, '\0'), "z"}})}, "FW2"));
    const HistoryRead read = ReadHistory(Owner(), Unbelieved::PutAside, {});
    EXPECT_EQ(read.Found, HistoryRead::State::KeptAside);
    EXPECT_EQ(read.Why, Distrust::OtherFirmware);
    EXPECT_NE(HistoryKeptText(read).find(test::Cp("другую прошивку")), std::string::npos);
    // Written again because the read above moved the first one away; now the appender's own Open
    // has to find and judge it.
    WriteFile(History(), HistoryOf({Record(1, {{0, std::string(1, '\0'), "z"}})}, "FW2"));
    HistoryAppender appender = HistoryAppender::Open(Owner());
    EXPECT_EQ(appender.Read().Why, Distrust::OtherFirmware);
    appender.Append(Record(0, {{3, std::string(1, '\0'), "y"}}), 5);
    const Parsed parsed = Parse(ReadFile(History()));
    EXPECT_EQ(parsed.Walk.Firmware, kVersion);
    // One record, not two: the new history takes over nothing from the one put aside.
    EXPECT_EQ(parsed.Records.size(), 1u);
}

// The firmware and its history copied together to another folder keep working: nothing binds
// them to a device or a file number.
TEST_F(HistoryFileTest, ACopiedPairStillWorks) {
    Append(Record(0, {{1, std::string(1, '\0'), "a"}}));
    test::TempDir other;
    std::filesystem::copy_file(Firmware(), other / "copy.cla");
    std::filesystem::copy_file(History(), other / "copy.cla-history");
    std::vector<HistoryRecord> records;
    // The path is all that differs from the owner under which the record was appended; the size
    // and version are the same.
    const HistoryRead read = ReadHistory({other / "copy.cla", 64, kVersion}, Unbelieved::PutAside,
                                         [&](const HistoryRecord& r) { records.push_back(r); });
    EXPECT_EQ(read.Found, HistoryRead::State::Trusted);
    EXPECT_EQ(records.size(), 1u);
}

#ifndef _WIN32
// Never believed: put aside (NAME.kept) and told; an append then begins a new history.
TEST_F(HistoryFileTest, FilesNotBelievedArePutAsideAndTold) {
    // A well-formed history, used by most cases as it is, so that they are refused for the kind of
    // file, its links or its permissions and not for its bytes.
    const std::string good = HistoryOf({Record(1, {{0, std::string(1, '\0'), "z"}})});
    struct Case {
        const char* Name;
        std::function<void(const std::filesystem::path&)> Make;
        Distrust Why;
    } cases[] = {
        {"a link",
         [&](const auto& p) {
             WriteFile(m_dir / "elsewhere", good);
             std::filesystem::create_symlink(m_dir / "elsewhere", p);
         },
         Distrust::Link},
        {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }, Distrust::NotAFile},
        {"a FIFO", [](const auto& p) { ASSERT_TRUE(test::MakeFifo(p)); }, Distrust::NotAFile},
        {"writable by others",
         [&](const auto& p) {
             WriteFile(p, good);
             ::chmod(p.c_str(), 0666);
         },
         Distrust::OthersMayWrite},
        {"a second name (hard link)",
         [&](const auto& p) {
             WriteFile(m_dir / "other.cla-history", good);
             std::filesystem::create_hard_link(m_dir / "other.cla-history", p);
         },
         Distrust::HardLinks},
        {"damaged",
         [&](const auto& p) {
             std::string damaged = good;
             damaged[24] = static_cast<char>(damaged[24] ^ 1);  // inside the first record, another follows
             // The record behind the changed one rules out a cut-short append, so this is damage
             // in the middle of the file.
             WriteFile(p, damaged + SerializeRecord(Record(2, {})));
         },
         Distrust::NotOurs},
        {"damaged in its last record", [&](const auto& p) { WriteFile(p, good.substr(0, good.size() - 1) + "!"); },
         Distrust::NotOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make(History());
        const HistoryRead look = ReadHistory(Owner(), Unbelieved::LeaveAlone, {});
        EXPECT_EQ(look.Found, HistoryRead::State::NotBelieved);
        // symlink_status looks at the link itself. A plain exists would follow it and report on
        // the target instead.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(History())));
        const HistoryRead read = ReadHistory(Owner(), Unbelieved::PutAside, {});
        EXPECT_EQ(read.Found, HistoryRead::State::KeptAside);
        EXPECT_EQ(read.Why, c.Why);
        EXPECT_FALSE(HistoryKeptText(read).empty());
        // The exact name is expected in each case, which is why the loop clears away the kept file
        // before the next one.
        EXPECT_EQ(read.KeptAs, std::filesystem::path(History().string() + ".kept"));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(History())));
        Append(Record(0, {{0, std::string(1, '\0'), "z"}}), 1);
        // One record shows that the append began a new history, as the good one would have brought
        // a record of its own.
        EXPECT_EQ(Records().size(), 1u);
        // One cleanup serves all cases: remove_all also takes a folder, and removing a name that
        // does not exist is no error.
        std::filesystem::remove_all(History());
        std::filesystem::remove_all(read.KeptAs);
        std::filesystem::remove(m_dir / "elsewhere");
        std::filesystem::remove(m_dir / "other.cla-history");
    }
}

TEST_F(HistoryFileTest, OnlyAFileLargerThanTheBoundIsNotRead) {
    WriteFile(History(), HistoryHeader(kVersion));
    // truncate lengthens the file with zeros up to the bound exactly. Open still trusts it, which
    // shows that the bound is inclusive and that Open judges the file and not the bytes after the
    // header.
    ASSERT_EQ(::truncate(History().c_str(), static_cast<off_t>(HistorySizeLimit(64))), 0);
    EXPECT_EQ(HistoryFile::Open(History(), Firmware(), HistorySizeLimit(64), HistoryFile::Access::Read).Found(),
              HistoryFile::State::Trusted);
    ASSERT_EQ(::truncate(History().c_str(), static_cast<off_t>(HistorySizeLimit(64) + 1)), 0);
    EXPECT_EQ(HistoryFile::Open(History(), Firmware(), HistorySizeLimit(64), HistoryFile::Access::Read).Why(),
              Distrust::TooLarge);
    EXPECT_NE(HistoryKeptText(ReadHistory(Owner(), Unbelieved::LeaveAlone, {})).find(test::Cp("истории")),
              std::string::npos);
}

TEST_F(HistoryFileTest, AnotherUsersHistoryIsNotBelieved) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    WriteFile(History(), HistoryHeader(kVersion));
    ASSERT_EQ(::chown(History().c_str(), 4242, 4242), 0);
    EXPECT_EQ(HistoryFile::Open(History(), Firmware(), HistorySizeLimit(64), HistoryFile::Access::Read).Why(),
              Distrust::OtherOwner);
}
#endif

// Restore plans and the agreement check on one firmware: record 1 writes "AB" at 4, record 2 "C"
// at 5 and "D" at 20.
TEST_F(HistoryFileTest, RestorePlansTheBytesBeforeTheLaterRecordsAndFindsOutsideChanges) {
    const std::string zero(1, '\0');
    const std::vector<HistoryRecord> records = {Record(1, {{4, zero + zero, "AB"}}),
                                                Record(2, {{5, "B", "C"}, {20, zero, "D"}})};
    // What both records leave: record 1 writes "AB" at 4, then record 2 turns the B at 5 into C
    // and puts D at 20.
    SetFirmware({{4, "AC"}, {20, "D"}});
    FirmwareFile file = FirmwareFile::Open(Firmware());
    EXPECT_FALSE(FirstDisagreement(file, records));

    // Going back to record 1 undoes record 2 only. Old is what the file holds now and New what
    // record 2 found there, so 5 goes from C to B and 20 from D to zero.
    std::vector<JournalRange> toOne = RestorePlan(file, records, 1);
    ASSERT_EQ(toOne.size(), 2u);
    EXPECT_EQ(toOne[0].Offset, 5);
    EXPECT_EQ(toOne[0].Old, "C");
    EXPECT_EQ(toOne[0].New, "B");
    EXPECT_EQ(toOne[1].Offset, 20);
    EXPECT_EQ(toOne[1].New, zero);
    const std::vector<JournalRange> toZero = RestorePlan(file, records, 0);
    ASSERT_EQ(toZero.size(), 2u);
    EXPECT_EQ(toZero[0].Offset, 4);
    // Byte 5 was written by both records. The value before the earlier one counts, so it becomes
    // zero and not the B that record 2 replaced.
    EXPECT_EQ(toZero[0].New, zero + zero);
    EXPECT_TRUE(RestorePlan(file, records, 2).empty());
    // Closed before the test writes the same file again from outside, and opened anew afterwards
    // to read the changed bytes.
    file.Close();

    SetFirmware({{4, "AX"}, {20, "D"}});  // changed outside at 5
    file = FirmwareFile::Open(Firmware());
    // Offset 5 should hold the C of record 2, the newest to write it, but X stands there. Offset 4
    // still agrees.
    EXPECT_EQ(FirstDisagreement(file, records), 5);
    EXPECT_EQ(FirstDisagreement(file, records, 2), std::nullopt);  // no record after 2 touches it
    file.Close();
}

// A firmware cut shorter than its records reach, or of another size than the last record left:
// the first byte it lacks is a disagreement, and a restore never writes past its end.
TEST_F(HistoryFileTest, TheFirmwaresSizeIsPartOfWhatItShouldHold) {
    const std::string zero(1, '\0');
    const std::vector<HistoryRecord> records = {Record(1, {{62, zero + zero + zero, "abc"}})};
    SetFirmware({{62, "ab"}});
    FirmwareFile file = FirmwareFile::Open(Firmware());  // 64 bytes: the record reached 65
    RecordedState newest(RecordedState::Keep::NewestAfter, 0);
    newest.Add(records[0]);
    // Bytes 62 and 63 match "ab"; the record's third byte would be at 64, where the file has
    // ended.
    EXPECT_EQ(FirstDisagreement(file, newest, std::nullopt), 64);
    // With a size of 70 expected, the first missing byte is again 64, so both reasons give the
    // same answer.
    EXPECT_EQ(FirstDisagreement(file, newest, 70), 64);
    const std::vector<JournalRange> plan = RestorePlan(file, records, 0);
    ASSERT_EQ(plan.size(), 1u);
    // The three recorded bytes are clipped to the two that lie inside the file.
    EXPECT_EQ(plan[0].Offset, 62);
    EXPECT_EQ(plan[0].New, zero + zero);
    // A run that starts right at the end: nothing of it is there to read.
    const std::vector<HistoryRecord> atTheEnd = {Record(1, {{64, zero, "z"}})};
    EXPECT_EQ(FirstDisagreement(file, atTheEnd), 64);
    EXPECT_TRUE(RestorePlan(file, atTheEnd, 0).empty());
    RecordedState nothing(RecordedState::Keep::NewestAfter, 0);
    // No record was added, so the expected size decides: 80 against 64 makes 64 the first byte
    // lacking, and equal sizes give no disagreement.
    EXPECT_EQ(FirstDisagreement(file, nothing, 80), 64);  // the size alone
    EXPECT_EQ(FirstDisagreement(file, nothing, 64), std::nullopt);
    file.Close();
}

// Pages: runs that cross a page's edge stay one run, and far offsets cost only their own page.
TEST(RecordedStateTest, RunsCrossPagesAndKeepTheRightSide) {
    // Four bytes from 65534 reach over offset 65536, and the second record overlaps the middle
    // two, one on each side of it.
    HistoryRecord first = Record(1, {{65534, "abcd", "ABCD"}});
    HistoryRecord second = Record(2, {{65535, "BC", "xy"}, {1 << 30, "q", "Q"}});
    for (const auto keep : {RecordedState::Keep::NewestAfter, RecordedState::Keep::OldestBefore}) {
        RecordedState state(keep, 0);
        state.Add(first);
        state.Add(second);
        std::vector<std::pair<int64_t, std::string>> runs;
        state.ForEachRun([&](int64_t offset, std::string_view bytes) { runs.emplace_back(offset, bytes); });
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].first, 65534);
        // NewestAfter lays "xy" over the middle of "ABCD". OldestBefore keeps "abcd", because the
        // "BC" that the second record found was already the first one's work.
        EXPECT_EQ(runs[0].second, keep == RecordedState::Keep::NewestAfter ? "AxyD" : "abcd");
        EXPECT_EQ(runs[1].first, 1 << 30);
    }
}

}  // namespace
}  // namespace tessolan
