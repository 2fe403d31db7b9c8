// The history the session keeps of its writes, and Restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "firmware/firmware_file.h"
#include "firmware/journaled_write.h"
#include "history/history.h"
#include "history/history_store.h"
#include "session/firmware_session.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

using test::ReadFile;
using test::WriteFile;

class Yes : public ApplyQuestions {
public:
    bool AskContinueInstall(const std::string&) override { return true; }
    bool AskOverwriteIdentification(const std::string&) override { return true; }
};

struct Crash {};

// A program folder with a firmware recognised as "FW1", Alpha (2 bytes at 0x20), Beta (1 byte at
// 0x50, with an option of 2 bytes at 0x70) and Gamma (over Alpha's second byte and 0x90).
class SessionHistoryTest : public ::testing::Test {
public:
    void SetUp() override {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        bytes.replace(0x10, 3, "FW1");
        WriteFile(Firmware(), bytes);
        m_original = bytes;
        WriteFile(m_dir / "FW" / "phone.rxt", "<x id=\"FW1\" idofs=\"10\" size=\"3\"/>\r\n");
        Patch("a.smp", "Alpha", "alpha", "<nord offset=\"0x20\" from=\"2021\" to=\"AABB\"/>\r\n");
        Patch("b.smp", "Beta", "beta",
              "<nord offset=\"0x50\" from=\"50\" to=\"11\"/>\r\n</changes>\r\n<options>\r\n"
              "<check title=\"Switch\" offset=\"0x70\" on=\"0101\" off=\"7071\"/>\r\n</options>\r\n<changes>\r\n");
        Patch("c.smp", "Gamma", "gamma",
              "<nord offset=\"0x21\" from=\"21\" to=\"CC\"/>\r\n<nord offset=\"0x90\" from=\"90\" to=\"DD\"/>\r\n");
    }

    void Patch(const std::string& file, const std::string& title, const std::string& id, const std::string& changes) {
        WriteFile(m_dir / "Patches" / file, "<info title=\"" + title + "\" id=\"" + id +
                                                "\" group=\"G\" version=\"1\">\r\n"
                                                "<patchdata firmware=\"FW1\">\r\n<changes>\r\n" +
                                                changes + "</changes>\r\n</patchdata>\r\n");
    }

    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }

    std::unique_ptr<FirmwareSession> Open(bool history = true) {
        auto session = std::make_unique<FirmwareSession>(SessionFolders::In(m_dir.Path()), FileHold::PerAction,
                                                         HistorySettings{history, "test 1"});
        session->Select(Firmware());
        session->Load();
        return session;
    }

    static int32_t Index(const FirmwareSession& session, const std::string& title) {
        const auto& patches = session.Patches().PatchRecs;
        const auto it = std::find_if(patches.begin(), patches.end(),
                                     [&](const TPatchRec& p) { return p.Title == title; });
        return static_cast<int32_t>(it - patches.begin());
    }

    void Toggle(FirmwareSession& session, const std::vector<std::string>& titles) {
        for (const std::string& title : titles) session.InvertMark(Index(session, title));
        Yes yes;
        session.Apply(yes);
    }

    std::vector<HistoryRecord> Records() { return ReadHistory(Firmware(), 256).Records; }

    test::TempDir m_dir;
    std::string m_original;
};

// Each kind of write adds one record: its action, its patches and the ranges that changed, with
// the bytes before and after.
TEST_F(SessionHistoryTest, EachWriteAddsOneRecordWithItsRanges) {
    struct Case {
        const char* Name;
        std::function<void(SessionHistoryTest&, FirmwareSession&)> Write;
        HistoryAction Action;
        std::vector<std::string> Patches;
        std::vector<HistoryRange> Ranges;
    } cases[] = {
        {"install",
         [](auto& t, auto& s) {
             t.Toggle(s, {"Alpha", "Beta"});
         },
         HistoryAction::Install,
         {"alpha", "beta"},
         {{0x20, "\x20\x21", "\xAA\xBB"}, {0x50, "\x50", "\x11"}}},
        {"remove",
         [](auto& t, auto& s) { t.Toggle(s, {"Alpha"}); },
         HistoryAction::Remove,
         {"alpha"},
         {{0x20, "\xAA\xBB", "\x20\x21"}}},
        {"options",
         [](auto& t, auto& s) { s.WriteOptions(t.Index(s, "Beta"), {"\xC4\xE0"}); },
         HistoryAction::Options,
         {"beta"},
         {{0x70, "\x70\x71", "\x01\x01"}}},
        {"set-apply",
         [](auto&, auto& s) {
             PatchSet set;
             set.Patches.emplace_back().Id = "gamma";
             Yes yes;
             s.ApplySet(s.PlanSet(set), yes);
         },
         HistoryAction::SetApply,
         {"gamma"},
         {{0x21, "\x21", "\xCC"}, {0x90, "\x90", "\xDD"}}},
    };
    auto session = Open();
    std::size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Write(*this, *session);
        const std::vector<HistoryRecord> records = Records();
        ASSERT_EQ(records.size(), ++count);
        const HistoryRecord& last = records.back();
        EXPECT_EQ(last.Number, count);
        EXPECT_EQ(last.Action, c.Action);
        EXPECT_EQ(last.ProgramVersion, "test 1");
        std::vector<std::string> ids;
        for (const HistoryPatch& patch : last.Patches) ids.push_back(patch.Id);
        EXPECT_EQ(ids, c.Patches);
        ASSERT_EQ(last.Ranges.size(), c.Ranges.size());
        for (std::size_t r = 0; r < c.Ranges.size(); ++r) {
            EXPECT_EQ(last.Ranges[r].Offset, c.Ranges[r].Offset);
            EXPECT_EQ(last.Ranges[r].Before, c.Ranges[r].Before);
            EXPECT_EQ(last.Ranges[r].After, c.Ranges[r].After);
        }
    }
    EXPECT_TRUE(session->ReadHistory().Consistent());
}

TEST_F(SessionHistoryTest, RestoreToZeroGivesTheOriginalBackWithoutThePatchFiles) {
    {
        auto session = Open();
        Toggle(*session, {"Alpha", "Beta"});
        session->WriteOptions(Index(*session, "Beta"), {"\xC4\xE0"});
        Toggle(*session, {"Alpha"});
        Toggle(*session, {"Gamma"});
    }
    const std::string afterAll = ReadFile(Firmware());
    std::filesystem::remove_all(m_dir / "Patches");

    FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    session.Select(Firmware());
    const RestoreResult dry = session.Restore(0, false, true);
    EXPECT_EQ(dry.Outcome, RestoreOutcome::Done);
    EXPECT_FALSE(dry.Plan.empty());
    EXPECT_EQ(ReadFile(Firmware()), afterAll);

    EXPECT_EQ(session.Restore(0, false, false).Outcome, RestoreOutcome::Done);
    EXPECT_EQ(ReadFile(Firmware()), m_original);
    const std::vector<HistoryRecord> records = Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records.back().Action, HistoryAction::Restore);
    EXPECT_EQ(records.back().RestoredTo, 0);
    // The restore is undone like any write.
    EXPECT_EQ(session.Restore(4, false, false).Outcome, RestoreOutcome::Done);
    EXPECT_EQ(ReadFile(Firmware()), afterAll);
    EXPECT_EQ(session.Restore(6, false, false).Outcome, RestoreOutcome::NothingToDo);
    EXPECT_EQ(session.Restore(7, false, false).Outcome, RestoreOutcome::NoSuchRecord);
}

TEST_F(SessionHistoryTest, AChangeOutsideIsToldAndRefusedUnlessForced) {
    auto session = Open();
    Toggle(*session, {"Alpha"});
    std::string changed = ReadFile(Firmware());
    changed[0x21] = 0x77;
    WriteFile(Firmware(), changed);

    const HistoryView view = session->ReadHistory();
    EXPECT_FALSE(view.Consistent());
    EXPECT_EQ(view.Disagreement, 0x21);
    const RestoreResult refused = session->Restore(0, false, false);
    EXPECT_EQ(refused.Outcome, RestoreOutcome::ChangedOutside);
    EXPECT_EQ(refused.Disagreement, 0x21);
    EXPECT_EQ(ReadFile(Firmware()), changed);
    EXPECT_EQ(Records().size(), 1u);

    EXPECT_EQ(session->Restore(0, true, false).Outcome, RestoreOutcome::Done);
    EXPECT_EQ(ReadFile(Firmware()), m_original);
    EXPECT_TRUE(session->ReadHistory().Consistent());
}

TEST_F(SessionHistoryTest, WithTheHistoryOffNothingIsKeptAndNothingRestored) {
    auto session = Open(false);
    Toggle(*session, {"Alpha"});
    EXPECT_FALSE(std::filesystem::exists(HistoryPathFor(Firmware())));
    const HistoryView view = session->ReadHistory();
    EXPECT_FALSE(view.On);
    EXPECT_EQ(session->Restore(0, false, false).Outcome, RestoreOutcome::HistoryOff);
}

// A crash after the record was kept and before the journal went: the next open undoes the write and
// takes its record with it.
TEST_F(SessionHistoryTest, AWriteUndoneOnOpenTakesItsRecordWithIt) {
    auto session = Open();
    Toggle(*session, {"Beta"});
    const std::string before = ReadFile(Firmware());
    session.reset();
    {
        FirmwareFile file = FirmwareFile::Open(Firmware());
        try {
            WriteJournaled(file, Firmware(), {{{0x20, "\xAA\xBB"}}}, {}, [&](FirmwareFile& f, const JournalCommit& c) {
                AppendHistory(Firmware(), f.Size(), RecordOfWrite(c, HistoryAction::Install), 1);
                throw Crash{};
            });
        } catch (const Crash&) {
        }
        file.Close();
    }
    ASSERT_EQ(Records().size(), 2u);
    FirmwareSession again(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    EXPECT_EQ(again.Select(Firmware()).Outcome, RecoveryOutcome::RolledBack);
    EXPECT_EQ(ReadFile(Firmware()), before);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_TRUE(again.ReadHistory().Consistent());
}

}  // namespace
}  // namespace tessolan
