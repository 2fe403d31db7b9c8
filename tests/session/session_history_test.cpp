// The history the session keeps of its writes, and Restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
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

// Gives one fixed answer to both questions it overrides and keeps the text of the identification
// questions, so a test can count how often that one was put.
class Answer : public ApplyQuestions {
public:
    // The default is yes, which is what lets the alias Yes be created without an argument.
    explicit Answer(bool yes = true) : m_yes(yes) {}
    bool AskContinueInstall(const std::string&) override { return m_yes; }
    bool AskOverwriteIdentification(const std::string& text) override {
        Asked.push_back(text);
        return m_yes;
    }
    std::vector<std::string> Asked;

private:
    bool m_yes;
};
using Yes = Answer;

// Not derived from std::exception, so a handler for ordinary errors does not catch it by type and
// it reaches the test like a sudden stop would.
struct Crash {};

// A program folder with a firmware recognised as "FW1", Alpha (2 bytes at 0x20), Beta (1 byte at
// 0x50, with an option of 2 bytes at 0x70) and Gamma (over Alpha's second byte and 0x90).
class SessionHistoryTest : public ::testing::Test {
public:
    // The members are public because the tables of cases hold lambdas that take the fixture as
    // SessionHistoryTest&. A test body is in a derived class, and protected members cannot be
    // reached from there through a reference to the base.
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
        // The first range expects the original 21 at 0x21, where Alpha puts BB. Gamma therefore
        // finds its from data only while Alpha is not installed, and the order of writes in the
        // tests depends on this.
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

    // Returns the session ready for marking, with its firmware not held between actions. The tests
    // read the files directly and open further sessions on them, which a lasting hold would
    // prevent. "test 1" is the version text expected back in the records.
    std::unique_ptr<FirmwareSession> Open(bool history = true) {
        auto session = std::make_unique<FirmwareSession>(SessionFolders::In(m_dir.Path()), FileHold::PerAction,
                                                         HistorySettings{history, "test 1"});
        session->Select(Firmware());
        session->Load();
        return session;
    }

    // An unknown title gives the number of patches, one past the last valid index, so callers must
    // pass titles that exist.
    static int32_t Index(const FirmwareSession& session, const std::string& title) {
        const auto& patches = session.Patches().PatchRecs;
        const auto it = std::find_if(patches.begin(), patches.end(),
                                     [&](const TPatchRec& p) { return p.Title == title; });
        return static_cast<int32_t>(it - patches.begin());
    }

    // Marks all the titles first and applies once, so several patches make one write and one
    // history record. As the mark is a toggle, the same call installs a patch or removes it.
    void Toggle(FirmwareSession& session, const std::vector<std::string>& titles) {
        for (const std::string& title : titles) session.InvertMark(Index(session, title));
        Yes yes;
        session.Apply(yes);
    }

    // Reads the history from disk without going through a session, so the tests see what was
    // really kept. The path, size and version given here must describe the firmware the history
    // was made for.
    std::vector<HistoryRecord> Records() {
        std::vector<HistoryRecord> records;
        ReadHistory({Firmware(), 256, "FW1"}, Unbelieved::LeaveAlone,
                    [&](const HistoryRecord& record) { records.push_back(record); });
        return records;
    }

    // The number names the record whose state is to come back: 0 is the state before the first
    // record, n the state just after record n.
    RestoreResult Restore(FirmwareSession& session, uint64_t to, bool force = false, bool dryRun = false) {
        Yes yes;
        return session.Restore(to, force, dryRun, yes);
    }

    // The names in the firmware's folder, to see that a look changed none.
    std::vector<std::string> Names() const {
        // Directory iteration has no fixed order, so the names are sorted to make two listings
        // comparable.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir m_dir;
    std::string m_original;
};

// Each kind of write adds one record: its action, its patches and the ranges that changed, with
// the bytes before and after.
TEST_F(SessionHistoryTest, EachWriteAddsOneRecordWithItsRanges) {
    // The cases run in order on one session, and each starts from the bytes the one before left.
    // Before and After must therefore be read along the sequence, not against the original file.
    struct Case {
        const char* Name;
        std::function<void(SessionHistoryTest&, FirmwareSession&)> Write;
        HistoryAction Action;
        std::vector<std::string> Patches;
        std::vector<HistoryRange> Ranges;
    } cases[] = {
        {"install",
         [](auto& t, auto& s) {
             // The two patches touch separate places, so their single record has two ranges, 0x20
             // and 0x50, in order of offset.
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
             // Works on original bytes at 0x21 because the "remove" case has taken Alpha out
             // again. With Alpha still installed the Before byte would be BB.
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
        // The count goes up once per case, which proves that a write adds exactly one record. The
        // check on Number below then shows that numbering starts at 1 and has no gaps.
        ASSERT_EQ(records.size(), ++count);
        const HistoryRecord& last = records.back();
        EXPECT_EQ(last.Number, count);
        EXPECT_EQ(last.Action, c.Action);
        EXPECT_EQ(last.ProgramVersion, "test 1");
        std::vector<std::string> ids;
        for (const HistoryPatch& patch : last.Patches) ids.push_back(patch.Id);
        EXPECT_EQ(ids, c.Patches);
        // Must stop the test when the sizes differ, since the loop below indexes both lists by the
        // expected count.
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
        // Leaves four records: 1 installs Alpha and Beta, 2 writes the option, 3 removes Alpha, 4
        // installs Gamma. Alpha and Gamma overlap at 0x21, so going back to 0 has to undo BB and
        // CC there in the right order to reach 21.
        auto session = Open();
        Toggle(*session, {"Alpha", "Beta"});
        session->WriteOptions(Index(*session, "Beta"), {"\xC4\xE0"});
        Toggle(*session, {"Alpha"});
        Toggle(*session, {"Gamma"});
    }
    const std::string afterAll = ReadFile(Firmware());
    // With the patch files gone and no call to Load, the bytes can come only from the history.
    std::filesystem::remove_all(m_dir / "Patches");

    FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    session.Select(Firmware());
    // A dry run reports the outcome and a plan but writes nothing. The count of five records
    // below, four writes and one restore, shows that it left no record either.
    const RestoreResult dry = Restore(session, 0, false, true);
    EXPECT_EQ(dry.Outcome, RestoreOutcome::Done);
    EXPECT_FALSE(dry.Plan.empty());
    EXPECT_EQ(ReadFile(Firmware()), afterAll);

    EXPECT_EQ(Restore(session, 0).Outcome, RestoreOutcome::Done);
    EXPECT_EQ(ReadFile(Firmware()), m_original);
    const std::vector<HistoryRecord> records = Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records.back().Action, HistoryAction::Restore);
    EXPECT_EQ(records.back().RestoredTo, 0);
    // The restore is undone like any write.
    EXPECT_EQ(Restore(session, 4).Outcome, RestoreOutcome::Done);
    // The restore to 4 is itself record 6. Asking for 6 then finds nothing to change, and 7 does
    // not exist, because a restore that does nothing adds no record.
    EXPECT_EQ(ReadFile(Firmware()), afterAll);
    EXPECT_EQ(Restore(session, 6).Outcome, RestoreOutcome::NothingToDo);
    EXPECT_EQ(Restore(session, 7).Outcome, RestoreOutcome::NoSuchRecord);
}

TEST_F(SessionHistoryTest, AChangeOutsideIsToldAndRefusedUnlessForced) {
    auto session = Open();
    Toggle(*session, {"Alpha"});
    std::string changed = ReadFile(Firmware());
    // Alpha left BB here. The 0x77 is neither Alpha's byte nor the original 21, so no state in the
    // history explains it. 0x20 still holds AA, which is why the disagreement is reported at 0x21.
    changed[0x21] = 0x77;
    WriteFile(Firmware(), changed);

    const HistoryView view = session->ReadHistory();
    EXPECT_FALSE(view.Consistent());
    EXPECT_EQ(view.Disagreement, 0x21);
    const RestoreResult refused = Restore(*session, 0);
    EXPECT_EQ(refused.Outcome, RestoreOutcome::ChangedOutside);
    EXPECT_EQ(refused.Disagreement, 0x21);
    EXPECT_EQ(ReadFile(Firmware()), changed);
    EXPECT_EQ(Records().size(), 1u);

    // Force overwrites the foreign byte: the record's Before data, 20 21, goes back whatever is
    // there now. The new record agrees with the file, so the history is consistent again.
    EXPECT_EQ(Restore(*session, 0, true).Outcome, RestoreOutcome::Done);
    EXPECT_EQ(ReadFile(Firmware()), m_original);
    EXPECT_TRUE(session->ReadHistory().Consistent());
}

TEST_F(SessionHistoryTest, WithTheHistoryOffNothingIsKeptAndNothingRestored) {
    auto session = Open(false);
    Toggle(*session, {"Alpha"});
    EXPECT_FALSE(std::filesystem::exists(HistoryPathFor(Firmware())));
    const HistoryView view = session->ReadHistory();
    EXPECT_FALSE(view.On);
    const RestoreResult refused = Restore(*session, 0);
    EXPECT_EQ(refused.Outcome, RestoreOutcome::NoHistory);
    // Missing tells why there is no history. Off is kept apart from a file that is absent, so the
    // user can be told which of the two it is.
    EXPECT_EQ(refused.Missing, NoHistoryReason::Off);
}

// A crash after the record was kept and before the journal went: the next open undoes the write and
// takes its record with it.
TEST_F(SessionHistoryTest, AWriteUndoneOnOpenTakesItsRecordWithIt) {
    auto session = Open();
    Toggle(*session, {"Beta"});
    const std::string before = ReadFile(Firmware());
    // The session goes first, as the test now opens the firmware itself and plays the part of a
    // program that dies in the middle of a write.
    session.reset();
    {
        FirmwareFile file = FirmwareFile::Open(Firmware());
        HistoryAppender history = HistoryAppender::Open({Firmware(), 256, "FW1"});
        try {
            // The callback runs once the bytes are written and while the journal still exists.
            // Throwing from it after Append leaves the three things a crash there would leave: new
            // bytes, a second record and the journal.
            WriteJournaled(file, Firmware(), {{{0x20, "\xAA\xBB"}}}, {}, [&](FirmwareFile&, const JournalCommit& c) {
                history.Append(RecordOfWrite(c, HistoryAction::Install), 1);
                throw Crash{};
            });
        } catch (const Crash&) {
        }
        // Without this the Select below could not open the firmware, as the opening is exclusive.
        file.Close();
    }
    ASSERT_EQ(Records().size(), 2u);
    FirmwareSession again(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    // Recovery happens inside Select, before any patch is loaded. It puts 20 21 back and drops
    // record 2; keeping that record would make the history claim AA BB for bytes that are no
    // longer there.
    EXPECT_EQ(again.Select(Firmware()).Outcome, RecoveryOutcome::RolledBack);
    again.Release();  // Windows lets no one else read a file held open without sharing
    EXPECT_EQ(ReadFile(Firmware()), before);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_TRUE(again.ReadHistory().Consistent());
}

// A record over the bytes that recognise the firmware: restoring it would leave a firmware that no
// command opens again. Asked like an install (No keeps it), and refused whenever the firmware would
// no longer be recognised as its version; a dry run answers the same.
TEST_F(SessionHistoryTest, ARestoreNeverLeavesAFirmwareThatIsNotRecognised) {
    // Made by hand so that After, "FW1", agrees with the firmware as it stands. The history is
    // thus believed, and going back to 0 means writing "XYZ" over the bytes that identify it.
    HistoryRecord record;
    record.Action = HistoryAction::Install;
    record.SizeAfter = 256;
    record.Ranges = {{0x10, "XYZ", "FW1"}};
    // The appender is a temporary and is gone at the end of the statement, before the session
    // opens the same history.
    HistoryAppender::Open({Firmware(), 256, "FW1"}).Append(record, 1);
    auto session = Open();
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "write");
        Answer no(false);
        // Force is true in both calls here: it overrides a disagreement with the history, but
        // neither the identification question nor the check that follows a Yes.
        const RestoreResult kept = session->Restore(0, true, dryRun, no);
        EXPECT_EQ(kept.Outcome, RestoreOutcome::IdentificationKept);
        EXPECT_EQ(kept.IdentificationOffset, 0x10);
        EXPECT_EQ(no.Asked.size(), 1u);
        Answer yes(true);
        const RestoreResult refused = session->Restore(0, true, dryRun, yes);
        // With "XYZ" at 0x10 the one definition, which looks there, no longer matches. The Yes is
        // therefore not enough. As nothing was written, the second round of the loop starts from
        // the same state.
        EXPECT_EQ(refused.Outcome, RestoreOutcome::NotRecognisedAfter);
        EXPECT_EQ(ReadFile(Firmware()), m_original);
    }
    EXPECT_EQ(Records().size(), 1u);

    // Another definition of the same version still recognises it: then Yes restores.
    std::string bytes = m_original;
    // The second place lies outside the record's range, so the restore leaves it alone and
    // phone2.rxt still recognises FW1 after 0x10 has become "XYZ". The byte changes at 0x40 also
    // disagree with no record, since none covers them.
    bytes.replace(0x40, 3, "FW1");
    WriteFile(Firmware(), bytes);
    WriteFile(m_dir / "FW" / "phone2.rxt", "<x id=\"FW1\" idofs=\"40\" size=\"3\"/>\r\n");
    auto again = Open();
    EXPECT_EQ(Restore(*again, 0, true).Outcome, RestoreOutcome::Done);
    EXPECT_EQ(ReadFile(Firmware()).substr(0x10, 3), "XYZ");
}

// Without a usable history a restore writes nothing and says so; a dry run gives the same answer and
// changes no file (no rename, no journal, no history made).
TEST_F(SessionHistoryTest, WithoutAUsableHistoryARestoreIsRefusedAndADryRunChangesNoFile) {
    {
        auto session = Open();
        Toggle(*session, {"Alpha"});
        Toggle(*session, {"Beta"});
    }
    // Both patches are in at this point. Each case must leave these firmware bytes untouched and
    // starts again from this copy of the history.
    const std::string installed = ReadFile(Firmware());
    const std::string history = ReadFile(HistoryPathFor(Firmware()));
    struct Case {
        const char* Name;
        std::function<void(const std::filesystem::path&)> Make;
        NoHistoryReason Why;
    } cases[] = {
        {"missing", [](const auto& p) { std::filesystem::remove(p); }, NoHistoryReason::Missing},
        {"put aside before", [&](const auto& p) { std::filesystem::rename(p, p.string() + ".kept"); },
         NoHistoryReason::Missing},
        {"damaged in the middle",
         [&](const auto& p) {
             std::string damaged = history;
             // Flips a single bit and keeps the length, so the damage can be found only by
             // checking the content.
             damaged[30] = static_cast<char>(damaged[30] ^ 1);
             WriteFile(p, damaged);
         },
         NoHistoryReason::NotBelieved},
        {"damaged in its last record",
         [&](const auto& p) { WriteFile(p, history.substr(0, history.size() - 1) + "!"); },
         NoHistoryReason::NotBelieved},
        {"another firmware's",
         [&](const auto& p) {
             std::string other = history;
             other[16] = '2';  // "FW1" -> "2W1" in the header
             WriteFile(p, other);
         },
         NoHistoryReason::NotBelieved},
#ifndef _WIN32
        {"with a second name",
         [&](const auto& p) { std::filesystem::create_hard_link(p, m_dir / "other.cla-history"); },
         NoHistoryReason::NotBelieved},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(HistoryPathFor(Firmware()), history);
        c.Make(HistoryPathFor(Firmware()));
        // Listed after Make has done its damage, so the comparison after the dry run covers only
        // what the session did.
        const std::vector<std::string> names = Names();
        FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction, HistorySettings{true, "t"});
        session.Select(Firmware());
        // The dry run has to come first: a real restore may move an unbelieved history aside, and
        // the dry run would then find it missing and give another reason.
        const RestoreResult dry = Restore(session, 0, false, true);
        EXPECT_EQ(dry.Outcome, RestoreOutcome::NoHistory);
        EXPECT_EQ(dry.Missing, c.Why);
        EXPECT_EQ(Names(), names);
        const RestoreResult real = Restore(session, 0);
        EXPECT_EQ(real.Outcome, RestoreOutcome::NoHistory);
        EXPECT_EQ(real.Missing, c.Why);
        // HistoryKept is filled exactly when there was a file that was not believed; with a
        // missing history there was nothing to keep.
        EXPECT_EQ(real.HistoryKept.empty(), c.Why == NoHistoryReason::Missing);
        EXPECT_EQ(ReadFile(Firmware()), installed);
        // Removes whatever the case left under a history name, including renamed and linked
        // copies, so that they cannot influence the next case.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            if (entry.path().filename().string().find("-history") != std::string::npos)
                std::filesystem::remove(entry.path());
    }
}

// The firmware written, its record not kept (a disk filled in between): the write is undone before
// the action returns, and the failure says so; nothing is left for the next open to roll back.
TEST_F(SessionHistoryTest, AWriteWhoseRecordCannotBeKeptIsUndoneBeforeTheActionEnds) {
    struct Case {
        const char* Name;
        std::function<void(SessionHistoryTest&, FirmwareSession&)> Write;
    } cases[] = {
        {"install",
         [](auto& t, auto& s) {
             t.Toggle(s, {"Alpha", "Beta"});
         }},
        {"options", [](auto& t, auto& s) { s.WriteOptions(t.Index(s, "Beta"), {"\xC4\xE0"}); }},
        {"restore", [](auto& t, auto& s) { t.Restore(s, 0); }},
    };
    {
        // Gamma is the one write that succeeds in this test. The state with only Gamma installed
        // is what each case must come back to.
        auto session = Open();
        Toggle(*session, {"Gamma"});  // something to restore
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string before = ReadFile(Firmware());
        const std::string history = ReadFile(HistoryPathFor(Firmware()));
        auto session = Open();
        // Fails at the step that keeps the record, when the firmware bytes are already written.
        // Set after Open, so selecting and loading run without it.
        session->SetWriteHook([](WriteStep step, std::size_t) {
            if (step == WriteStep::HistoryAppend) throw std::runtime_error("disk full");
        });
        try {
            c.Write(*this, *session);
            // Reached only if no exception came. Without it a write that quietly succeeded would
            // skip the checks in the handler.
            ADD_FAILURE() << "no failure";
        } catch (const HistoryWriteError& e) {
            // AfterWrite says the firmware had been changed when the record failed, and Undone
            // that the old bytes are back. The caller sees an exception here, not a Failed result.
            EXPECT_EQ(e.When(), HistoryWriteError::Stage::AfterWrite);
            EXPECT_TRUE(e.Undone());
        }
        EXPECT_EQ(ReadFile(Firmware()), before);
        EXPECT_EQ(ReadFile(HistoryPathFor(Firmware())), history);
        // A journal left behind would make the next open roll back a write that is already undone.
        EXPECT_FALSE(std::filesystem::exists(JournalPathFor(Firmware())));
        // The catalogue must follow the undo too. If it kept the states of the failed write, Alpha
        // and Beta would show as installed while the file holds neither.
        for (const TPatchRec& patch : session->Patches().PatchRecs)
            EXPECT_EQ(patch.Installed, patch.Title == "Gamma") << patch.Title;
        EXPECT_TRUE(session->ReadHistory().Consistent());
    }
}

// Each patch of a record says what was done to it; an Apply that installed and removed is an
// apply; a write that changed no byte keeps no record.
TEST_F(SessionHistoryTest, RecordsSayWhatHappenedToEachPatch) {
    auto session = Open();
    Toggle(*session, {"Alpha"});
    // Alpha is installed and Beta is not, so the same toggle removes the first and installs the
    // second in one write. Neither Install nor Remove fits the whole record, so its action is
    // Apply and the direction is kept per patch.
    Toggle(*session, {"Alpha", "Beta"});
    std::vector<HistoryRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Action, HistoryAction::Apply);
    ASSERT_EQ(records[1].Patches.size(), 2u);
    EXPECT_EQ(records[1].Patches[0].Id, "alpha");
    EXPECT_EQ(records[1].Patches[0].Change, HistoryChange::Remove);
    EXPECT_EQ(records[1].Patches[1].Change, HistoryChange::Install);
    EXPECT_EQ(records[1].SizeAfter, 256u);

    const int32_t beta = Index(*session, "Beta");
    // The firmware already holds 70 71, so the write would change no byte and the count stays at
    // 2. Choosing the other value changes both bytes and gives record 3.
    session->WriteOptions(beta, {"\xCD\xE5\xF2"});  // "Нет": the value the firmware holds
    EXPECT_EQ(Records().size(), 2u);
    session->WriteOptions(beta, {"\xC4\xE0"});
    EXPECT_EQ(Records().size(), 3u);
}

}  // namespace
}  // namespace tessolan
