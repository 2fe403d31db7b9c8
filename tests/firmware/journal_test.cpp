// The undo journal and the journaled write: the format, a crash at every step of a write followed
// by the recovery, journals that must not be applied, the put-back of a failed unit, and the end of
// the file. A crash is a hook that throws something the write path does not handle, leaving the
// journal and the firmware exactly as they were at that moment.
#include "firmware/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "firmware/firmware_file.h"
#include "firmware/journaled_write.h"
#include "support/test_support.h"
#include "support/unprivileged.h"
#include "text/errors.h"
#include "text/path_text.h"

namespace tessolan {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct Crash {};

std::string Counting(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(m_path, m_original); }

    // Three patches: the second overlaps the first and extends the file contiguously, the third
    // lies elsewhere.
    static std::vector<WriteUnit> Units() {
        return {{{0x10, "\xA1\xA2\xA3\xA4"}, {0x40, "\xB1"}},
                {{0x12, "\xC1\xC2"}, {0xFE, "\xD1\xD2\xD3"}, {0x101, "\xE1"}},
                {{0x80, std::string(5, '\xF0')}}};
    }
    static std::size_t RangeCount() { return 6; }
    std::string After() const {
        std::string bytes = m_original;
        bytes.replace(0x10, 4, "\xA1\xA2\xA3\xA4");
        bytes[0x40] = '\xB1';
        bytes.replace(0x12, 2, "\xC1\xC2");
        bytes.replace(0xFE, 2, "\xD1\xD2");
        bytes += "\xD3\xE1";
        bytes.replace(0x80, 5, std::string(5, '\xF0'));
        return bytes;
    }

    std::vector<UnitResult> Write(const WriteHook& hook = {}) {
        FirmwareFile file = FirmwareFile::Open(m_path);
        auto results = WriteJournaled(file, m_path, Units(), hook);
        file.Close();
        return results;
    }
    RecoveryReport Recover() {
        FirmwareFile file = FirmwareFile::Open(m_path);
        RecoveryReport report = RecoverFirmware(file, m_path);
        file.Close();
        return report;
    }
    // Runs the write until the hook meets (step, n) and "crashes" there.
    void CrashAt(WriteStep step, std::size_t n) {
        try {
            Write([&](WriteStep at, std::size_t k) {
                if (at == step && k == n) throw Crash{};
            });
            ADD_FAILURE() << "no crash";
        } catch (const Crash&) {
        }
    }
    FileIdentity Identity() const { return FirmwareFile::Open(m_path).Identity(); }
    bool JournalLeft() const { return std::filesystem::exists(std::filesystem::symlink_status(m_journal)); }

    TempDir m_dir;
    std::filesystem::path m_path = m_dir / "fw.cla";
    std::filesystem::path m_journal = m_dir / "fw.cla-journal";
    std::string m_original = Counting(0x100);
};

TEST(JournalFormat, RoundTripAndEveryCutIsUnfinished) {
    Journal journal;
    journal.FirmwareSize = 0x1234567890ull;
    journal.Ranges.push_back({5, std::string("\x00\x01", 2), "\xFE\xFF"});
    journal.Ranges.push_back({0x7FFFFFFE, "ab", "cd"});
    const std::string bytes = SerializeJournal(journal);

    Journal parsed;
    ASSERT_EQ(ParseJournal(bytes, parsed), JournalParse::Complete);
    EXPECT_EQ(parsed.FirmwareSize, journal.FirmwareSize);
    ASSERT_EQ(parsed.Ranges.size(), 2u);
    EXPECT_EQ(parsed.Ranges[0].Offset, 5);
    EXPECT_EQ(parsed.Ranges[0].Old, std::string("\x00\x01", 2));
    EXPECT_EQ(parsed.Ranges[1].New, "cd");
    EXPECT_EQ(JournalPathFor("dir/fw.cla"), std::filesystem::path("dir/fw.cla-journal"));

    // A crash while the journal was written leaves any prefix of it, or garbage in its last block.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ParseJournal(bytes.substr(0, cut), parsed), JournalParse::Unfinished);
    }
    std::string flipped = bytes;
    flipped[30] ^= 0x40;
    EXPECT_EQ(ParseJournal(flipped, parsed), JournalParse::Unfinished);

    std::string other = bytes;
    other[0] = 'X';
    EXPECT_EQ(ParseJournal(other, parsed), JournalParse::Foreign);
    EXPECT_EQ(ParseJournal("some text of somebody else", parsed), JournalParse::Foreign);
}

TEST_F(JournalTest, AFinishedWriteLeavesNoJournal) {
    const auto results = Write();
    for (const UnitResult& result : results) EXPECT_EQ(result.Outcome, UnitOutcome::Written);
    EXPECT_EQ(ReadFile(m_path), After());
    EXPECT_FALSE(JournalLeft());
    EXPECT_EQ(Recover().Outcome, RecoveryOutcome::NoJournal);
}

// Before the first firmware byte, between any two, and after the last before the journal is
// removed: the next open finds the firmware exactly as before.
TEST_F(JournalTest, ACrashAtAnyStepIsUndoneOnTheNextOpen) {
    for (std::size_t n = 0; n <= RangeCount(); ++n) {
        SCOPED_TRACE(n);
        WriteFile(m_path, m_original);
        if (n < RangeCount())
            CrashAt(WriteStep::Range, n);
        else
            CrashAt(WriteStep::Commit, n);
        ASSERT_TRUE(JournalLeft());
#ifndef _WIN32
        struct stat st {};
        ASSERT_EQ(::stat(m_journal.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
        const RecoveryReport report = Recover();
        // Before the first byte there is nothing to undo, and the user is not told there was.
        EXPECT_EQ(report.Outcome, n == 0 ? RecoveryOutcome::Dropped : RecoveryOutcome::RolledBack);
        EXPECT_EQ(ReadFile(m_path), m_original);
        EXPECT_FALSE(JournalLeft());
        EXPECT_FALSE(RecoveryText(report).empty());
    }
}

// A write torn in the middle of a range (as a kill during a long write leaves it) is undone too.
TEST_F(JournalTest, ARangeHalfWrittenIsUndone) {
    CrashAt(WriteStep::Range, 3);
    std::string torn = ReadFile(m_path);
    torn.replace(0x80, 2, std::string(2, '\xF0'));
    WriteFile(m_path, torn);
    EXPECT_EQ(Recover().Outcome, RecoveryOutcome::RolledBack);
    EXPECT_EQ(ReadFile(m_path), m_original);
}

// Removed, never silently: the user learns that a change was interrupted and nothing written.
TEST_F(JournalTest, AnUnfinishedJournalIsDroppedAndTheFirmwareLeftAlone) {
    CrashAt(WriteStep::Range, 0);
    const std::string journal = ReadFile(m_journal);
    for (const std::size_t keep : {journal.size() - 3, std::size_t{2}}) {
        SCOPED_TRACE(keep);
        WriteFile(m_journal, journal.substr(0, keep));
        const RecoveryReport report = Recover();
        EXPECT_EQ(report.Outcome, RecoveryOutcome::Dropped);
        EXPECT_TRUE(report.WorthTelling());
        EXPECT_EQ(RecoveryText(report), test::Cp("Последнее изменение этой прошивки было прервано до того, как в неё "
                                                 "что-либо записалось: прошивка не изменена, журнал удалён."));
        EXPECT_FALSE(JournalLeft());
        EXPECT_EQ(ReadFile(m_path), m_original);
    }
}

// A complete journal whose ranges the firmware already holds in their old state (the crash came
// before the first byte, or the ranges lie past the end): nothing is written and nothing "undone".
TEST_F(JournalTest, AJournalWithNothingToPutBackIsRemovedWithoutWriting) {
    Journal journal;
    journal.FirmwareSize = m_original.size();
    journal.Firmware = Identity();
    journal.Ranges.push_back({0x20, m_original.substr(0x20, 2), "zz"});
    journal.Ranges.push_back({0x100, std::string(2, '\0'), "yy"});
    WriteFile(m_journal, SerializeJournal(journal));
    const auto before = std::filesystem::last_write_time(m_path);
    EXPECT_EQ(Recover().Outcome, RecoveryOutcome::Dropped);
    EXPECT_EQ(ReadFile(m_path), m_original);
    EXPECT_EQ(std::filesystem::last_write_time(m_path), before);
    EXPECT_FALSE(JournalLeft());
}

// Bytes that are neither the old nor the new ones, or a file shorter than before the write: the
// firmware was changed by something else since, and the journal is kept aside, unapplied.
TEST_F(JournalTest, AFirmwareChangedSinceKeepsTheJournalAside) {
    struct Case {
        const char* name;
        std::size_t crashAt;  // ranges written before the crash
        std::function<void(std::string&)> change;
    };
    const Case cases[] = {
        {"a byte of a range", 2, [](std::string& bytes) { bytes[0x40] = 'x'; }},
        {"cut short", 2, [](std::string& bytes) { bytes.resize(0x80); }},
        {"grown further", 2, [](std::string& bytes) { bytes += std::string(16, 'x'); }},
        // Past the old size, where the recovery would cut: those bytes must be the new ones too.
        {"the extension changed", RangeCount(), [](std::string& bytes) { bytes[0x101] = 'x'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(m_path, m_original);
        if (c.crashAt < RangeCount())
            CrashAt(WriteStep::Range, c.crashAt);
        else
            CrashAt(WriteStep::Commit, c.crashAt);
        std::string changed = ReadFile(m_path);
        c.change(changed);
        WriteFile(m_path, changed);
        const RecoveryReport report = Recover();
        EXPECT_EQ(report.Outcome, RecoveryOutcome::KeptChanged);
        EXPECT_EQ(ReadFile(m_path), changed);
        EXPECT_FALSE(JournalLeft());
        ASSERT_FALSE(report.KeptAs.empty());
        EXPECT_TRUE(std::filesystem::exists(report.KeptAs));
        std::filesystem::remove(report.KeptAs);
    }
}

TEST_F(JournalTest, AFileThatIsNoJournalOfOursIsKeptAsideUnapplied) {
    WriteFile(m_journal, "notes of another program");
    RecoveryReport report = Recover();
    EXPECT_EQ(report.Outcome, RecoveryOutcome::KeptUntrusted);
    EXPECT_EQ(report.Why, Distrust::NotOurs);
    EXPECT_EQ(report.KeptAs, m_dir / "fw.cla-journal.kept");
    EXPECT_EQ(ReadFile(report.KeptAs), "notes of another program");
    EXPECT_EQ(RecoveryText(report),
              test::Cp("Файл с именем журнала этой прошивки не применён, потому что это не журнал "
                       "этой программы. Он оставлен для проверки:\n") +
                  PathText(report.KeptAs));

    std::filesystem::create_directory(m_journal);  // a second one gets the next free name
    report = Recover();
    EXPECT_EQ(report.Why, Distrust::NotAFile);
    EXPECT_EQ(report.KeptAs, m_dir / "fw.cla-journal.kept-2");
    EXPECT_EQ(ReadFile(m_path), m_original);
}

#ifndef _WIN32
TEST_F(JournalTest, AJournalOthersCouldHaveWrittenIsNeverApplied) {
    CrashAt(WriteStep::Commit, RangeCount());
    const std::string planted = ReadFile(m_journal);
    const std::string written = ReadFile(m_path);

    std::filesystem::permissions(m_journal, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    RecoveryReport report = Recover();
    EXPECT_EQ(report.Outcome, RecoveryOutcome::KeptUntrusted);
    EXPECT_EQ(report.Why, Distrust::OthersMayWrite);
    EXPECT_EQ(ReadFile(m_path), written);

    WriteFile(m_dir / "elsewhere", planted);
    std::filesystem::create_symlink(m_dir / "elsewhere", m_journal);
    report = Recover();
    EXPECT_EQ(report.Why, Distrust::Link);
    EXPECT_EQ(ReadFile(m_path), written);
    EXPECT_EQ(ReadFile(m_dir / "elsewhere"), planted);
}
#endif

TEST_F(JournalTest, AFailedWriteIsPutBackAndTheOtherUnitsGoOn) {
    // The second unit fails at its third range, after it extended the file.
    bool failed = false;
    const auto results = Write([&](WriteStep step, std::size_t n) {
        if (step == WriteStep::Range && n == 4 && !failed) {
            failed = true;
            throw std::runtime_error("Disk full");
        }
    });
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].Outcome, UnitOutcome::Written);
    EXPECT_EQ(results[1].Outcome, UnitOutcome::Failed);
    EXPECT_EQ(results[1].Failure, "Disk full");
    EXPECT_EQ(results[2].Outcome, UnitOutcome::Written);
    std::string expected = m_original;
    expected.replace(0x10, 4, "\xA1\xA2\xA3\xA4");
    expected[0x40] = '\xB1';
    expected.replace(0x80, 5, std::string(5, '\xF0'));
    EXPECT_EQ(ReadFile(m_path), expected);
    EXPECT_FALSE(JournalLeft());
}

TEST_F(JournalTest, APutBackThatFailsKeepsTheJournalForTheNextOpen) {
    const auto results = Write([](WriteStep step, std::size_t n) {
        if ((step == WriteStep::Range && n == 3) || step == WriteStep::PutBack) throw std::runtime_error("I/O error 5");
    });
    EXPECT_EQ(results[0].Outcome, UnitOutcome::Written);
    EXPECT_EQ(results[1].Outcome, UnitOutcome::NotPutBack);
    EXPECT_EQ(results[2].Outcome, UnitOutcome::NotAttempted);
    EXPECT_NE(UnitFailureText(results[1]).find("I/O error 5"), std::string::npos);
    ASSERT_TRUE(JournalLeft());
    EXPECT_EQ(Recover().Outcome, RecoveryOutcome::RolledBack);
    EXPECT_EQ(ReadFile(m_path), m_original);
}

TEST_F(JournalTest, NothingStartsPastTheEndOfTheFile) {
    FirmwareFile file = FirmwareFile::Open(m_path);
    const std::vector<WriteUnit> units{
        {{0x10, "\x01"}, {0x7FFFFFF0, "\x02"}},  // far past the end: none of the unit is written
        {{0x101, "\x03"}},                       // one past the end
        {{0x100, "\x04\x05"}, {0x102, "\x06"}},  // at the end, then on from there
        {{0x103, "\x07"}},                       // on from the unit before
    };
    const auto results = WriteJournaled(file, m_path, units);
    file.Close();
    EXPECT_EQ(results[0].Outcome, UnitOutcome::PastEnd);
    EXPECT_EQ(results[0].Offset, 0x7FFFFFF0);
    EXPECT_EQ(results[0].FileSize, 0x100);
    EXPECT_EQ(results[1].Outcome, UnitOutcome::PastEnd);
    EXPECT_EQ(results[2].Outcome, UnitOutcome::Written);
    EXPECT_EQ(results[3].Outcome, UnitOutcome::Written);
    EXPECT_EQ(ReadFile(m_path), m_original + "\x04\x05\x06\x07");
    EXPECT_EQ(UnitFailureText(results[0]),
              test::Cp("Смещение 0x7FFFFFF0 лежит за концом файла прошивки (размер 256 байт): ничего не записано."));
}

TEST_F(JournalTest, AFileInTheJournalsWayStopsTheWriteBeforeAnything) {
    WriteFile(m_journal, "in the way");
    FirmwareFile file = FirmwareFile::Open(m_path);
    try {
        WriteJournaled(file, m_path, Units());
        ADD_FAILURE() << "written";
    } catch (const JournalError& e) {
        EXPECT_NE(std::string(e.what()).find("in the way"), std::string::npos);
    }
    file.Close();
    EXPECT_EQ(ReadFile(m_path), m_original);
    EXPECT_EQ(ReadFile(m_journal), "in the way");
}

#ifndef _WIN32  // a read-only folder binds only a user without root's rights
TEST_F(JournalTest, AFolderWithoutRoomForTheJournalStopsTheWriteAndNamesIt) {
    std::filesystem::permissions(m_path, std::filesystem::perms::all);
    std::filesystem::permissions(m_dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
    const auto path = m_path;
    const auto folder = PathText(m_dir.Path());
    EXPECT_TRUE(test::RunUnprivileged([&] {
        FirmwareFile file = FirmwareFile::Open(path);
        try {
            WriteJournaled(file, path, Units());
            return false;
        } catch (const JournalError& e) {
            return std::string(e.what()) ==
                   "Nothing was written: cannot create the journal in the folder (File access denied):\n" + folder;
        }
    }));
    EXPECT_EQ(ReadFile(m_path), m_original);
}
#endif

// The journal belongs to the file, not to the name it was reached by.
TEST_F(JournalTest, AJournalForAnotherFileOfTheSameNameIsKeptAside) {
    CrashAt(WriteStep::Commit, RangeCount());
    const std::string written = ReadFile(m_path);
    // Replaced by a copy (a new file with the same bytes), as a restore from a backup does.
    WriteFile(m_dir / "copy", written);
    std::filesystem::rename(m_dir / "copy", m_path);
    const RecoveryReport report = Recover();
    EXPECT_EQ(report.Outcome, RecoveryOutcome::KeptUntrusted);
    EXPECT_EQ(report.Why, Distrust::OtherFile);
    EXPECT_EQ(ReadFile(m_path), written);
    EXPECT_TRUE(std::filesystem::exists(report.KeptAs));
}

// Version 1 journals, left by earlier releases, carry no identity and are still undone; a journal
// of any other version is not ours to apply, checksum or not.
TEST_F(JournalTest, OnlyTheKnownFormatVersionsAreRolledBack) {
    const auto putU32 = [](std::string& bytes, std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto reseal = [](std::string body) {
        const uint64_t sum = Fnv1a64(body);
        for (int i = 0; i < 8; ++i) body += static_cast<char>((sum >> (8 * i)) & 0xFF);
        return body;
    };
    struct Case {
        uint32_t version;
        bool withIdentity;
        RecoveryOutcome outcome;
    };
    for (const Case c : {Case{1, false, RecoveryOutcome::RolledBack}, Case{3, true, RecoveryOutcome::KeptUntrusted},
                         Case{0, false, RecoveryOutcome::KeptUntrusted}}) {
        SCOPED_TRACE(c.version);
        WriteFile(m_path, m_original);
        CrashAt(WriteStep::Commit, RangeCount());
        const std::string written = ReadFile(m_path);
        std::string body = ReadFile(m_journal);
        body.resize(body.size() - 8);
        if (!c.withIdentity) body.erase(24, 16);  // magic, version, count, size, then the identity
        putU32(body, 8, c.version);
        WriteFile(m_journal, reseal(body));
        std::filesystem::permissions(m_journal,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const RecoveryReport report = Recover();
        EXPECT_EQ(report.Outcome, c.outcome);
        EXPECT_EQ(ReadFile(m_path), c.outcome == RecoveryOutcome::RolledBack ? m_original : written);
        if (!report.KeptAs.empty()) std::filesystem::remove(report.KeptAs);
    }
}

// A checksum-valid journal that claims a smaller old size must not cut away bytes it cannot vouch for.
TEST_F(JournalTest, ARecoveryNeverCutsBytesTheJournalDidNotWrite) {
    Journal journal;
    journal.FirmwareSize = m_original.size() - 0x40;
    journal.Firmware = Identity();
    journal.Ranges.push_back({0x10, m_original.substr(0x10, 4), "abcd"});
    journal.Ranges.push_back({0xF0, std::string(4, '\0'), "efgh"});  // past the claimed size, not what is there
    WriteFile(m_journal, SerializeJournal(journal));
    EXPECT_EQ(Recover().Outcome, RecoveryOutcome::KeptChanged);
    EXPECT_EQ(ReadFile(m_path), m_original);
}

// Larger than any journal of this firmware could be: kept aside unread, however it begins.
TEST_F(JournalTest, AnOversizedJournalIsKeptAsideUnread) {
    CrashAt(WriteStep::Commit, RangeCount());
    const std::string written = ReadFile(m_path);
    const uint64_t limit = JournalSizeLimit(static_cast<int64_t>(written.size()));
    std::filesystem::resize_file(m_journal, limit + 1);  // sparse: the real journal, then zeros
    const RecoveryReport report = Recover();
    EXPECT_EQ(report.Outcome, RecoveryOutcome::KeptUntrusted);
    EXPECT_EQ(report.Why, Distrust::TooLarge);
    EXPECT_EQ(std::filesystem::file_size(report.KeptAs), limit + 1);
    EXPECT_EQ(ReadFile(m_path), written);
}

#ifndef _WIN32
// Written through a link and interrupted, the change is found and undone from the real name, and
// a later open through the link finds nothing left to undo.
TEST_F(JournalTest, AChangeMadeThroughALinkIsUndoneFromTheRealName) {
    const auto link = m_dir / "link.cla";
    std::filesystem::create_symlink(m_path, link);
    {
        FirmwareFile file = FirmwareFile::Open(link);
        try {
            WriteJournaled(file, link, Units(), [](WriteStep step, std::size_t) {
                if (step == WriteStep::Commit) throw Crash{};
            });
        } catch (const Crash&) {
        }
    }
    EXPECT_TRUE(JournalLeft());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_dir / "link.cla-journal")));
    EXPECT_EQ(Recover().Outcome, RecoveryOutcome::RolledBack);
    EXPECT_EQ(ReadFile(m_path), m_original);

    Write();
    FirmwareFile file = FirmwareFile::Open(link);
    EXPECT_EQ(RecoverFirmware(file, link).Outcome, RecoveryOutcome::NoJournal);
    file.Close();
    EXPECT_EQ(ReadFile(m_path), After());
}

// Under a second name a change could not be undone from the first, and that name changes too.
TEST_F(JournalTest, AFirmwareWithHardLinksIsNotWritten) {
    std::filesystem::create_hard_link(m_path, m_dir / "backup.cla");
    FirmwareFile file = FirmwareFile::Open(m_path);
    try {
        WriteJournaled(file, m_path, Units());
        ADD_FAILURE() << "written";
    } catch (const JournalError& e) {
        EXPECT_NE(std::string(e.what()).find("2 names (hard links)"), std::string::npos) << e.what();
    }
    file.Close();
    EXPECT_EQ(ReadFile(m_path), m_original);
    EXPECT_FALSE(JournalLeft());
}

// Another program cuts the file while it is written (our lock binds only us): the write stops,
// the journal stays, and nothing claims success.
TEST_F(JournalTest, AFirmwareCutDuringTheWriteKeepsTheJournal) {
    for (const WriteStep at : {WriteStep::Range, WriteStep::Commit}) {
        WriteFile(m_path, m_original);
        FirmwareFile file = FirmwareFile::Open(m_path);
        try {
            WriteJournaled(file, m_path, Units(), [&](WriteStep step, std::size_t n) {
                if (step == at && (step == WriteStep::Commit || n == 3)) std::filesystem::resize_file(m_path, 0x80);
            });
            ADD_FAILURE() << "written";
        } catch (const JournalError& e) {
            EXPECT_NE(std::string(e.what()).find("changed the firmware's size"), std::string::npos) << e.what();
        }
        file.Close();
        EXPECT_TRUE(JournalLeft());
        EXPECT_EQ(std::filesystem::file_size(m_path), 0x80u);  // not grown back over a hole
        const RecoveryReport report = Recover();
        EXPECT_EQ(report.Outcome, RecoveryOutcome::KeptChanged);
        std::filesystem::remove(report.KeptAs);
    }
}

// The group may write it, or (run as root) it belongs to a user who owns neither it nor the
// firmware: never applied.
TEST_F(JournalTest, AJournalOthersCouldHaveChangedIsKeptAside) {
    struct Case {
        const char* name;
        std::function<bool()> make;  // false: cannot be set up here
        Distrust why;
    };
    const auto add = [&](std::filesystem::perms perms) {
        return [&, perms] {
            std::filesystem::permissions(m_journal, perms, std::filesystem::perm_options::add);
            return true;
        };
    };
    const Case cases[] = {
        {"group may write", add(std::filesystem::perms::group_write), Distrust::OthersMayWrite},
        {"another user's, beside root's firmware",
         [&] { return ::geteuid() == 0 && ::chown(m_journal.c_str(), 4242, 4242) == 0; }, Distrust::OtherOwner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(m_path, m_original);
        CrashAt(WriteStep::Commit, RangeCount());
        const std::string written = ReadFile(m_path);
        if (!c.make()) {
            std::filesystem::remove(m_journal);
            continue;
        }
        const RecoveryReport report = Recover();
        EXPECT_EQ(report.Outcome, RecoveryOutcome::KeptUntrusted);
        EXPECT_EQ(report.Why, c.why);
        EXPECT_EQ(ReadFile(m_path), written);
        std::filesystem::remove(report.KeptAs);
    }
}
#endif

}  // namespace
}  // namespace tessolan
