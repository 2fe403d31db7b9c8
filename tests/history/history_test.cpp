#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "firmware/firmware_file.h"
#include "history/history.h"
#include "history/history_file.h"
#include "history/history_store.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

using test::ReadFile;
using test::WriteFile;

HistoryRecord Record(uint64_t number, std::vector<HistoryRange> ranges, uint64_t journal = 7) {
    HistoryRecord record;
    record.Number = number;
    record.Time = 1700000000 + static_cast<int64_t>(number);
    record.JournalId = journal;
    record.ProgramVersion = "test";
    record.Patches = {{"id", test::Cp("Патч"), "1.0"}};
    record.Ranges = std::move(ranges);
    return record;
}

std::string HistoryOf(const std::vector<HistoryRecord>& records) {
    std::string bytes = HistoryHeader();
    for (const HistoryRecord& record : records) bytes += SerializeRecord(record);
    return bytes;
}

TEST(HistoryFormat, RecordsReadBackAsWritten) {
    HistoryRecord restore = Record(2, {{5, "\x01\x02", "\xAA\xBB"}});
    restore.Action = HistoryAction::Restore;
    restore.RestoredTo = 0;
    restore.Patches.clear();
    const ParsedHistory parsed = ParseHistory(HistoryOf({Record(1, {{0x10, "ab", "cd"}, {0x40, "x", "y"}}), restore}));
    ASSERT_EQ(parsed.State, HistoryParse::Complete);
    ASSERT_EQ(parsed.Records.size(), 2u);
    const HistoryRecord& first = parsed.Records[0];
    EXPECT_EQ(first.Number, 1u);
    EXPECT_EQ(first.Time, 1700000001);
    EXPECT_EQ(first.Patches[0].Title, test::Cp("Патч"));
    ASSERT_EQ(first.Ranges.size(), 2u);
    EXPECT_EQ(first.Ranges[1].Offset, 0x40);
    EXPECT_EQ(first.Ranges[0].After, "cd");
    EXPECT_EQ(first.BytesChanged(), 3u);
    EXPECT_EQ(parsed.Records[1].Action, HistoryAction::Restore);
    EXPECT_EQ(parsed.Records[1].RestoredTo, 0);
}

// Only the last append can have been cut short: it is ignored, and the records before it stay.
TEST(HistoryFormat, TornLastRecordIsIgnoredDamageBeforeOthersIsNot) {
    const std::string one = HistoryOf({Record(1, {{0, "a", "b"}})});
    const std::string two = SerializeRecord(Record(2, {{9, "c", "d"}}));
    std::string wrongSum = two;
    wrongSum.back() = static_cast<char>(wrongSum.back() ^ 1);
    struct Case {
        const char* Name;
        std::string Bytes;
        HistoryParse State;
        std::size_t Records;
    } cases[] = {
        {"empty file", "", HistoryParse::Torn, 0},
        {"header cut short", HistoryHeader().substr(0, 5), HistoryParse::Torn, 0},
        {"length cut short", one + two.substr(0, 3), HistoryParse::Torn, 1},
        {"body cut short", one + two.substr(0, two.size() - 9), HistoryParse::Torn, 1},
        {"checksum cut short", one + two.substr(0, two.size() - 1), HistoryParse::Torn, 1},
        {"wrong checksum at the end", one + wrongSum, HistoryParse::Torn, 1},
        {"wrong checksum before another", one + wrongSum + two, HistoryParse::Foreign, 1},
        {"another magic", "TSLJRNL\x1A" + one.substr(8), HistoryParse::Foreign, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const ParsedHistory parsed = ParseHistory(c.Bytes);
        EXPECT_EQ(parsed.State, c.State);
        EXPECT_EQ(parsed.Records.size(), c.Records);
        if (c.State == HistoryParse::Torn) {
            EXPECT_EQ(parsed.Valid, c.Records ? one.size() : 0u);
            // The append's quicker look finds the same end, and the last whole record's number.
            const HistoryTail tail = ScanHistory(c.Bytes);
            EXPECT_EQ(tail.State, HistoryParse::Torn);
            EXPECT_EQ(tail.Valid, parsed.Valid);
            EXPECT_EQ(tail.LastNumber, c.Records);
        }
    }
}

TEST(HistoryFormat, TimesAreWrittenInUtc) {
    EXPECT_EQ(UtcTimeText(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcTimeText(951782400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(UtcTimeText(1798761599), "2026-12-31T23:59:59Z");
}

class HistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(Firmware(), std::string(64, '\0')); }
    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }
    std::filesystem::path History() const { return m_dir / "fw.cla-history"; }
    // Firmware bytes as a string of 64, with the given ranges written.
    void SetFirmware(const std::vector<std::pair<int, std::string>>& writes) {
        std::string bytes(64, '\0');
        for (const auto& [offset, data] : writes) bytes.replace(static_cast<std::size_t>(offset), data.size(), data);
        WriteFile(Firmware(), bytes);
    }
    test::TempDir m_dir;
};

TEST_F(HistoryFileTest, AppendNumbersRecordsCutsATornTailAndIsOwnerOnly) {
    AppendHistory(Firmware(), 64, Record(0, {{1, std::string(1, '\0'), "a"}}), 100);
    const std::string whole = ReadFile(History());
    WriteFile(History(), whole + "\x40\x00\x00\x00torn");  // an append the crash cut short
    const HistoryRead read = AppendHistory(Firmware(), 64, Record(0, {{2, std::string(1, '\0'), "b"}}), 200);
    EXPECT_FALSE(read.WorthTelling());
    const ParsedHistory parsed = ParseHistory(ReadFile(History()));
    ASSERT_EQ(parsed.State, HistoryParse::Complete);
    ASSERT_EQ(parsed.Records.size(), 2u);
    EXPECT_EQ(parsed.Records[1].Number, 2u);
    EXPECT_EQ(parsed.Records[1].Time, 200);
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(History().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

TEST_F(HistoryFileTest, CutRemovesOnlyARecordOfThatJournal) {
    AppendHistory(Firmware(), 64, Record(0, {{1, std::string(1, '\0'), "a"}}, 11), 100);
    AppendHistory(Firmware(), 64, Record(0, {{2, std::string(1, '\0'), "b"}}, 22), 100);
    EXPECT_FALSE(CutHistoryRecord(Firmware(), 64, 11));  // not the last one
    EXPECT_TRUE(CutHistoryRecord(Firmware(), 64, 22));
    EXPECT_EQ(ReadHistory(Firmware(), 64).Records.size(), 1u);
    EXPECT_FALSE(CutHistoryRecord(m_dir / "none.cla", 64, 22));
}

#ifndef _WIN32
// Never believed: put aside (NAME.kept) and told; an append then begins a new history.
TEST_F(HistoryFileTest, FilesNotBelievedArePutAsideAndTold) {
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
        {"writable by others",
         [&](const auto& p) {
             WriteFile(p, good);
             ::chmod(p.c_str(), 0666);
         },
         Distrust::OthersMayWrite},
        {"damaged",
         [&](const auto& p) {
             std::string damaged = good;
             damaged[20] = static_cast<char>(damaged[20] ^ 1);  // inside the first record, another follows
             WriteFile(p, damaged + SerializeRecord(Record(2, {})));
         },
         Distrust::NotOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make(History());
        const HistoryRead read = ReadHistory(Firmware(), 64);
        EXPECT_EQ(read.Found, HistoryRead::State::KeptAside);
        EXPECT_EQ(read.Why, c.Why);
        EXPECT_FALSE(HistoryKeptText(read).empty());
        EXPECT_EQ(read.KeptAs, std::filesystem::path(History().string() + ".kept"));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(History())));
        AppendHistory(Firmware(), 64, Record(0, {{0, std::string(1, '\0'), "z"}}), 1);
        EXPECT_EQ(ReadHistory(Firmware(), 64).Records.size(), 1u);
        std::filesystem::remove_all(History());
        std::filesystem::remove_all(read.KeptAs);
        std::filesystem::remove(m_dir / "elsewhere");
    }
}

TEST_F(HistoryFileTest, ALargerFileThanAnyHistoryIsNotRead) {
    WriteFile(History(), HistoryHeader());
    ASSERT_EQ(::truncate(History().c_str(), static_cast<off_t>(HistorySizeLimit(64) + 1)), 0);
    EXPECT_EQ(HistoryFile::Open(History(), Firmware(), HistorySizeLimit(64), false).Why(), Distrust::TooLarge);
}

TEST_F(HistoryFileTest, AnotherUsersHistoryIsNotBelieved) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    WriteFile(History(), HistoryHeader());
    ASSERT_EQ(::chown(History().c_str(), 4242, 4242), 0);
    EXPECT_EQ(HistoryFile::Open(History(), Firmware(), HistorySizeLimit(64), false).Why(), Distrust::OtherOwner);
}
#endif

// Restore plans and the agreement check on one firmware: record 1 writes "AB" at 4, record 2 "C"
// at 5 and "D" at 20.
TEST_F(HistoryFileTest, RestorePlansTheBytesBeforeTheLaterRecordsAndFindsOutsideChanges) {
    const std::string zero(1, '\0');
    const std::vector<HistoryRecord> records = {Record(1, {{4, zero + zero, "AB"}}),
                                                Record(2, {{5, "B", "C"}, {20, zero, "D"}})};
    SetFirmware({{4, "AC"}, {20, "D"}});
    FirmwareFile file = FirmwareFile::Open(Firmware());
    EXPECT_FALSE(FirstDisagreement(file, records));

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
    EXPECT_EQ(toZero[0].New, zero + zero);
    EXPECT_TRUE(RestorePlan(file, records, 2).empty());
    file.Close();

    SetFirmware({{4, "AX"}, {20, "D"}});  // changed outside at 5
    file = FirmwareFile::Open(Firmware());
    EXPECT_EQ(FirstDisagreement(file, records), 5);
    EXPECT_EQ(FirstDisagreement(file, records, 2), std::nullopt);  // no record after 2 touches it
    file.Close();
}

}  // namespace
}  // namespace tessolan
