/*
 * Drives FirmwareSession against real files in a temporary program folder and checks how long it
 * holds the firmware, what it writes and what it reports. A test builds a session over the folder
 * the fixture wrote, calls Select to recognise the firmware and, except in the last test, Load
 * before it works with patches. Changes then go through InvertMark and Apply, through
 * WriteOptions, or through PlanSet and ApplySet. The outcome is checked in three places: the
 * returned result, session.Patches() and the bytes on disk. Those bytes are read back between
 * actions, when a PerAction session holds no file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "firmware/firmware_file.h"
#include "operations/marking.h"
#include "session/firmware_session.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::ReadFile;
using test::WriteFile;

// Answers every question Yes.
class Yes : public ApplyQuestions {
public:
    // AskInstallConflicting is not overridden here, so a conflict question gets the base class's
    // answer, not a Yes from this class.
    bool AskContinueInstall(const std::string&) override { return true; }
    bool AskOverwriteIdentification(const std::string&) override { return true; }
};

// A program folder with a firmware recognised as "FW1" and two patches for it.
class SessionTest : public ::testing::Test {
protected:
    // Every byte starts equal to its own offset, so the from data of a patch can be read off its
    // address: 0x20 and 0x21 hold 20 21, which is what Alpha expects to find.
    void SetUp() override {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        // Three bytes replace three, so the bytes behind them keep their offsets and the size
        // stays 256.
        bytes.replace(0x10, 3, "FW1");
        WriteFile(Firmware(), bytes);
        m_original = bytes;
        // The idofs value is hexadecimal without a prefix: 10 means offset 0x10, where the three
        // bytes were just put.
        WriteFile(m_dir / "FW" / "phone.rxt", "<x id=\"FW1\" idofs=\"10\" size=\"3\"/>\r\n");
        Patch("a.smp", "Alpha", "alpha", "<nord offset=\"0x20\" from=\"2021\" to=\"AABB\"/>\r\n");
        // The text closes the changes element to place the options after it, then opens an empty
        // one, because Patch appends the closing tag itself. The off value 7071 is what 0x70
        // already holds, so the switch starts off.
        Patch("b.smp", "Beta", "beta",
              "<nord offset=\"0x50\" from=\"50\" to=\"11\"/>\r\n</changes>\r\n<options>\r\n"
              "<check title=\"Switch\" offset=\"0x70\" on=\"0101\" off=\"7071\"/>\r\n</options>\r\n<changes>\r\n");
    }

    void Patch(const std::string& file, const std::string& title, const std::string& id, const std::string& changes) {
        WriteFile(m_dir / "Patches" / file, "<info title=\"" + title + "\" id=\"" + id +
                                                "\" group=\"G\" version=\"1\">\r\n"
                                                "<patchdata firmware=\"FW1\">\r\n<changes>\r\n" +
                                                changes + "</changes>\r\n</patchdata>\r\n");
    }

    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }
    // Gives the position in PatchRecs, which is the number InvertMark and WriteOptions take. An
    // unknown title gives -1, so a result must be known to be valid before it is cast to an index.
    int32_t Index(const FirmwareSession& session, const std::string& title) const {
        const auto& patches = session.Patches().PatchRecs;
        const auto it = std::find_if(patches.begin(), patches.end(),
                                     [&](const TPatchRec& p) { return p.Title == title; });
        return it == patches.end() ? -1 : static_cast<int32_t>(it - patches.begin());
    }
    // True when nobody holds the firmware: another exclusive open succeeds.
    bool Free() const {
        try {
            // Closed at once, so that the probe does not itself keep the file from the session.
            // Any InOutError counts as not free, whatever its cause.
            FirmwareFile::Open(Firmware()).Close();
            return true;
        } catch (const InOutError&) {
            return false;
        }
    }

    test::TempDir m_dir;
    std::string m_original;
};

TEST_F(SessionTest, PerActionHoldsTheFileOnlyDuringEachAction) {
    FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    session.Select(Firmware());
    ASSERT_TRUE(session.Recognised());
    // Select leaves the file held so that Load builds the catalogue from the same bytes that were
    // recognised; Load lets it go.
    EXPECT_FALSE(Free());  // from the recognition to the end of the build
    session.Load();
    EXPECT_TRUE(Free());

    const int32_t alpha = Index(session, "Alpha");
    session.InvertMark(alpha);
    Yes yes;
    const ActionResult result = session.Apply(yes);
    EXPECT_TRUE(Free());
    ASSERT_EQ(result.Count(ApplyOutcome::Written), 1);
    // The index found before Apply is still valid: the action updates the Installed flag of the
    // same entry.
    EXPECT_TRUE(session.Patches().PatchRecs[static_cast<std::size_t>(alpha)].Installed);
    EXPECT_EQ(ReadFile(Firmware()).substr(0x20, 2), "\xAA\xBB");
}

TEST_F(SessionTest, ThroughoutHoldsTheFileUntilReleased) {
    FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::Throughout);
    session.Select(Firmware());
    session.Load();
    session.InvertMark(Index(session, "Alpha"));
    Yes yes;
    session.Apply(yes);
    // Unlike with PerAction, the end of Apply does not let the file go; Release does.
    EXPECT_FALSE(Free());
    session.Release();
    EXPECT_TRUE(Free());
}

// Another program writes between the window's actions: the decision the user made on the old bytes
// is not carried out; the catalogue shows the new ones.
TEST_F(SessionTest, AFirmwareChangedBetweenActionsIsReadAgainAndNothingWritten) {
    FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    session.Select(Firmware());
    session.Load();
    const int32_t alpha = Index(session, "Alpha");
    session.InvertMark(alpha);

    // Starting from the original bytes and changing two of them gives exactly the state Alpha's
    // own install would leave, so the session must find Alpha installed when it reads again.
    std::string changed = m_original;
    changed.replace(0x20, 2, "\xAA\xBB");  // Alpha installed by someone else
    WriteFile(Firmware(), changed);
    Yes yes;
    // The pending mark meant "install Alpha", decided on 20 21. Carried out blindly on AA BB it
    // would act on a state the user never saw, so the action ends with ChangedOutside and no patch
    // results.
    const ActionResult result = session.Apply(yes);
    EXPECT_TRUE(result.ChangedOutside);
    EXPECT_TRUE(result.Patches.empty());
    EXPECT_EQ(ReadFile(Firmware()), changed);
    EXPECT_TRUE(session.Patches().PatchRecs[static_cast<std::size_t>(alpha)].Installed);
    EXPECT_TRUE(Free());

    // Options are decided on what was shown just the same.
    changed[0x70] = 0x01;
    // Only the first option byte changes, giving 01 71, which is neither the on value 0101 nor the
    // off value 7071. The last bytes the session saw had 70 71 there, so WriteOptions must notice
    // the difference before it writes.
    WriteFile(Firmware(), changed);
    const ActionResult options = session.WriteOptions(Index(session, "Beta"), {"\xC4\xE0"});
    EXPECT_TRUE(options.ChangedOutside);
    EXPECT_EQ(ReadFile(Firmware()), changed);
}

TEST_F(SessionTest, ASetReplacesTheMarksAndReportsEachEntry) {
    FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    session.Select(Firmware());
    session.Load();
    // This mark must be dropped by ApplySet. If it survived, Beta would be installed along with
    // the set and 0x50 would hold 11 instead of 50.
    session.InvertMark(Index(session, "Beta"));  // marked before, not in the set

    PatchSet set;
    // The recognised version is FW1, so the plan flags the set as made for another firmware. The
    // flag is only information: the set is still planned and applied.
    set.Firmware = "FW0";
    // The patch file says "alpha", so the match on the id ignores case.
    set.Patches.emplace_back().Id = "ALPHA";
    // No patch has this id. It adds nothing to Named, but keeps its place in EntryDone, which
    // follows the order of the set's entries, and makes AllDone false.
    set.Patches.emplace_back().Id = "missing";
    const SetPlan plan = session.PlanSet(set);
    EXPECT_TRUE(plan.OtherFirmware);
    EXPECT_EQ(plan.Named, std::vector<int32_t>{Index(session, "Alpha")});
    EXPECT_EQ(plan.Changing, 1u);
    Yes yes;
    const SetResult result = session.ApplySet(plan, yes);
    // Planning the same set again counts only what would still change: 1 before the write, 0 after
    // it, because Alpha is already installed.
    EXPECT_EQ(session.PlanSet(set).Changing, 0u);  // in place now
    EXPECT_EQ(result.EntryDone, (std::vector<bool>{true, false}));
    EXPECT_FALSE(result.AllDone());
    EXPECT_FALSE(session.Patches().PatchRecs[static_cast<std::size_t>(Index(session, "Beta"))].Installed);
    EXPECT_FALSE(AnyPending(session.Patches()));
    EXPECT_EQ(ReadFile(Firmware()).substr(0x50, 1), "\x50");
}

// The facts a state search needs are found again once a write changed the states.
TEST_F(SessionTest, ASearchFollowsTheTextTheStatesAndTheWrites) {
    // Half of Gamma is in the firmware already (0x30 holds 0x30): it is partly installed.
    Patch("c.smp", "Gamma", "gamma",
          "<nord offset=\"0x30\" from=\"AA\" to=\"30\"/>\r\n<nord offset=\"0x38\" from=\"38\" to=\"CC\"/>\r\n");
    FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    session.Select(Firmware());
    session.Load();
    // Search returns one flag per entry of PatchRecs, in the same order. Titles are sorted so that
    // the expectations do not depend on the order in which the patches were loaded.
    const auto matching = [&](std::string_view text, StateFilter state) {
        std::vector<std::string> titles;
        const std::vector<bool> matches = session.Search(text, state);
        for (std::size_t p = 0; p < matches.size(); ++p)
            if (matches[p]) titles.push_back(session.Patches().PatchRecs[p].Title);
        std::sort(titles.begin(), titles.end());
        return titles;
    };
    EXPECT_EQ(matching("ALPH", StateFilter::All), std::vector<std::string>{"Alpha"});
    // An empty text matches any title, which leaves the state as the only filter.
    EXPECT_EQ(matching("", StateFilter::Partial), std::vector<std::string>{"Gamma"});

    const int32_t gamma = Index(session, "Gamma");
    session.InvertMark(gamma);
    session.InvertMark(Index(session, "Alpha"));
    // Gamma and Alpha are marked and "gam" matches Gamma alone, so one marked patch, Alpha, lies
    // outside the matches.
    EXPECT_EQ(session.MarkedOutside(session.Search("gam", StateFilter::All)), 1);
    Yes yes;
    session.Apply(yes);
    EXPECT_TRUE(session.Patches().PatchRecs[static_cast<std::size_t>(gamma)].Installed);
    // Gamma's second range went from 38 to CC, so both ranges now hold their new data. A search
    // still using the states found before Apply would list Gamma as partial here.
    EXPECT_EQ(matching("", StateFilter::Partial), std::vector<std::string>{});
    EXPECT_EQ(matching("", StateFilter::Installed), (std::vector<std::string>{"Alpha", "Gamma"}));
}

// Answers every question No.
class No : public ApplyQuestions {
public:
    // Here the conflict question is overridden too, so that a clash is refused by this class and
    // not left to the base class.
    bool AskContinueInstall(const std::string&) override { return false; }
    bool AskOverwriteIdentification(const std::string&) override { return false; }
    bool AskInstallConflicting(const std::string&) override { return false; }
};

// What each use-case tells of each patch it concerned: one row per use-case and outcome.
TEST_F(SessionTest, EachActionTellsWhatBecameOfEachPatch) {
    // Gamma writes Alpha's bytes otherwise; Delta's undo data are not in the firmware; Epsilon writes
    // over the identification bytes.
    Patch("c.smp", "Gamma", "gamma", "<nord offset=\"0x20\" from=\"2021\" to=\"CCDD\"/>\r\n");
    // The firmware holds 40 41 at 0x40, not FFFF, so removing Delta later could not give the true
    // bytes back. That raises the question which No declines.
    Patch("d.smp", "Delta", "delta", "<nord offset=\"0x40\" from=\"FFFF\" to=\"0102\"/>\r\n");
    // 57 31 are the ASCII codes of "W1", the last two bytes of the "FW1" at 0x10, so this patch
    // passes the undo data check and meets only the identification question.
    Patch("e.smp", "Epsilon", "epsilon", "<nord offset=\"0x11\" from=\"5731\" to=\"5858\"/>\r\n");
    // The defaults must equal what a result carries when nothing was skipped, since rows for
    // written, unchanged and failed patches leave them out and are still compared on every field.
    struct Told {
        std::string Title;
        PatchChange What;
        ApplyOutcome Outcome;
        SkipReason Skip = SkipReason::UndoData;
        std::string ConflictsWith = {};
        bool WithInstalled = false;
        bool operator==(const Told&) const = default;
    };
    struct Case {
        const char* name;
        std::function<ActionResult(FirmwareSession&)> act;
        std::vector<Told> told;
    };
    Yes yes;
    No no;
    // InvertMark toggles, so for an installed patch the same call means "remove". The row
    // "removed" relies on this.
    const auto mark = [&](FirmwareSession& session, std::initializer_list<const char*> titles) {
        for (const char* title : titles) session.InvertMark(Index(session, title));
    };
    // The result of this Apply is thrown away, so a row that uses it as preparation compares only
    // what the action after it reports.
    const auto installAlpha = [&](FirmwareSession& session) {
        mark(session, {"Alpha"});
        session.Apply(yes);
    };
    const auto setOf = [&](FirmwareSession& session, const char* id) {
        PatchSet set;
        set.Patches.emplace_back().Id = id;
        return session.ApplySet(session.PlanSet(set), yes).Action;
    };
    const std::string on = "\xC4\xE0";       // "Да"
    const std::string off = "\xCD\xE5\xF2";  // "Нет"
    const Case cases[] = {
        {"installed",
         [&](FirmwareSession& s) { return mark(s, {"Alpha"}), s.Apply(yes); },
         {{"Alpha", PatchChange::Install, ApplyOutcome::Written}}},
        {"removed",
         [&](FirmwareSession& s) { return installAlpha(s), mark(s, {"Alpha"}), s.Apply(yes); },
         {{"Alpha", PatchChange::Remove, ApplyOutcome::Written}}},
        {"options written",
         [&](FirmwareSession& s) { return s.WriteOptions(Index(s, "Beta"), {on}); },
         {{"Beta", PatchChange::Options, ApplyOutcome::Written}}},
        {"options already so",
         [&](FirmwareSession& s) { return s.WriteOptions(Index(s, "Beta"), {off}); },
         {{"Beta", PatchChange::Options, ApplyOutcome::Unchanged}}},
        {"no options listed", [&](FirmwareSession& s) { return s.WriteOptions(-1, {}); }, {}},
        {"set installs",
         [&](FirmwareSession& s) { return setOf(s, "alpha"); },
         {{"Alpha", PatchChange::Install, ApplyOutcome::Written}}},
        {"set already in place",
         [&](FirmwareSession& s) { return installAlpha(s), setOf(s, "alpha"); },
         {{"Alpha", PatchChange::Install, ApplyOutcome::Unchanged}}},
        {"skipped: undo data",
         [&](FirmwareSession& s) { return mark(s, {"Delta"}), s.Apply(no); },
         {{"Delta", PatchChange::Install, ApplyOutcome::Skipped, SkipReason::UndoData}}},
        {"skipped: identification bytes",
         [&](FirmwareSession& s) { return mark(s, {"Epsilon"}), s.Apply(no); },
         {{"Epsilon", PatchChange::Install, ApplyOutcome::Skipped, SkipReason::IdentificationBytes}}},
        {"skipped: conflict with a marked patch",
         [&](FirmwareSession& s) {
             // Both patches write 0x20. Alpha goes in, and the No answer skips Gamma with Alpha
             // named as the other side. WithInstalled stays false because Alpha was only marked;
             // in the next row it is installed beforehand and the flag is true.
             return s.SetInteractive(true), mark(s, {"Alpha", "Gamma"}), s.Apply(no);
         },
         {{"Alpha", PatchChange::Install, ApplyOutcome::Written},
          {"Gamma", PatchChange::Install, ApplyOutcome::Skipped, SkipReason::Conflict, "Alpha"}}},
        {"skipped: conflict with an installed patch",
         [&](FirmwareSession& s) { return installAlpha(s), s.SetInteractive(true), mark(s, {"Gamma"}), s.Apply(no); },
         {{"Gamma", PatchChange::Install, ApplyOutcome::Skipped, SkipReason::Conflict, "Alpha", true}}},
        {"failed",
         [&](FirmwareSession& s) {
             // Throws while a range is being written. The session turns this into a Failed result
             // instead of letting the exception out of Apply. The hook belongs to this session, so
             // later rows are not affected.
             s.SetWriteHook([](WriteStep step, std::size_t) {
                 if (step == WriteStep::Range) throw InOutError(kErrDiskFull);
             });
             return mark(s, {"Alpha"}), s.Apply(yes);
         },
         {{"Alpha", PatchChange::Install, ApplyOutcome::Failed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the original bytes. History is off in the session below, so no row
        // leaves a record that the next rewritten file would contradict.
        WriteFile(Firmware(), m_original);
        FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction,
                                {.On = false, .ProgramVersion = {}});
        session.Select(Firmware());
        session.Load();
        const ActionResult result = c.act(session);
        std::vector<Told> told;
        const auto& patches = session.Patches().PatchRecs;
        // Results carry indices into PatchRecs; they become titles here, so the table does not
        // depend on load order. Conflict.With is used as an index only after Skipped() says there
        // is a conflict.
        for (const PatchApplyResult& patch : result.Patches)
            told.push_back({patches[static_cast<std::size_t>(patch.PatchIndex)].Title, patch.What, patch.Outcome,
                            patch.Skip,
                            patch.Conflict.Skipped() ? patches[static_cast<std::size_t>(patch.Conflict.With)].Title
                                                     : std::string(),
                            patch.Conflict.WithInstalled});
        EXPECT_EQ(told, c.told);
        if (!told.empty() && told.back().Outcome == ApplyOutcome::Failed) {
            EXPECT_EQ(result.Patches.back().Failure, "Disk full");
            EXPECT_EQ(result.Patches.back().Write.Outcome, UnitOutcome::Failed);
            // A write that failed half way must leave the firmware as it was before.
            EXPECT_EQ(ReadFile(Firmware()), m_original);
        }
    }
}

TEST_F(SessionTest, AnUnsupportedOrMissingFirmware) {
    FirmwareSession session(SessionFolders::In(m_dir.Path()), FileHold::PerAction);
    // Long enough to hold three bytes at 0x10, so it is the content, not the size, that keeps it
    // from being recognised.
    WriteFile(m_dir / "other.cla", std::string(64, '\0'));
    session.Select(m_dir / "other.cla");
    EXPECT_FALSE(session.Recognised());
    EXPECT_FALSE(session.Holding());
    // A file that cannot be opened throws, while an unsupported one is reported through
    // Recognised(). Neither may leave the session with a recognised firmware.
    EXPECT_THROW(session.Select(m_dir / "none.cla"), InOutError);
    EXPECT_FALSE(session.Recognised());
}

}  // namespace
}  // namespace tessolan
