#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "firmware/firmware_file.h"
#include "firmware/journal.h"
#include "operations/apply.h"
#include "operations/operations_helpers.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::Apply;

using test::Change;
using test::PatchWith;
using test::RecordingQuestions;

class ApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_original = test::CountingBytes(64);
        test::WriteFile(Firmware(), m_original);
    }

    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }
    std::string Bytes() const { return test::ReadFile(Firmware()); }
    // The original firmware with bytes replaced at offset.
    std::string OriginalWith(std::size_t offset, std::string_view bytes) const {
        std::string expected = m_original;
        expected.replace(offset, bytes.size(), bytes);
        return expected;
    }

    // Adds a patch marked for a change of state, with its Currents read from the firmware.
    TPatchRec& AddMarked(TPatchRec patch, bool installed = false) {
        test::ReadCurrents(Firmware(), patch);
        return AddMarkedAsRead(std::move(patch), installed);
    }
    // The same with the Currents the patch holds (for changes past the end of the file).
    TPatchRec& AddMarkedAsRead(TPatchRec patch, bool installed = false) {
        patch.Installed = installed;
        patch.Pending = true;
        return m_catalogue.PatchRecs.emplace_back(std::move(patch));
    }

    test::TempDir m_dir;
    std::string m_original;
    Catalogue m_catalogue;
};

TEST_F(ApplyTest, InstallWhoseUndoDataMatchAsksNothing) {
    // The From in lower case matches the upper-case Current as well.
    AddMarked(PatchWith("A", {Change(4, "04050607", "AABBCCDD"), Change(10, "0a0b", "eeff")}));
    RecordingQuestions questions;
    const auto results = Apply(m_catalogue, Firmware(), questions);

    EXPECT_TRUE(questions.Asked.empty());
    EXPECT_TRUE(questions.Reported.empty());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Written);
    EXPECT_EQ(Bytes(), OriginalWith(10, "\xEE\xFF").replace(4, 4, "\xAA\xBB\xCC\xDD"));
    const TPatchRec& patch = m_catalogue.PatchRecs[0];
    // A lower-case To is installed after the refresh, as after a fresh build.
    EXPECT_TRUE(patch.Installed);
    EXPECT_FALSE(patch.Pending);
    EXPECT_EQ(patch.Data[0].Changes[1].Current, "EEFF");
}

TEST_F(ApplyTest, MismatchedUndoDataAsksAndYesInstalls) {
    AddMarked(PatchWith("Title", {Change(4, "FFFF", "AABB")}));
    RecordingQuestions questions(true);
    Apply(m_catalogue, Firmware(), questions);

    ASSERT_EQ(questions.Asked.size(), 1u);
    EXPECT_EQ(questions.Asked[0], test::Cp("Данные отмены патча \"Title\" не совпадают с оригиналом!\r\n"
                                           "Продолжить установку патча?"));
    EXPECT_EQ(Bytes(), OriginalWith(4, "\xAA\xBB"));
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Installed);
}

TEST_F(ApplyTest, AnsweringNoWritesNothingAndKeepsTheMark) {
    AddMarked(PatchWith("A", {Change(4, "FFFF", "AABB")}));
    AddMarked(PatchWith("B", {Change(8, "0809", "CCDD")}));
    RecordingQuestions questions(false);
    const auto results = Apply(m_catalogue, Firmware(), questions);

    EXPECT_EQ(questions.Asked.size(), 1u);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Skipped);
    EXPECT_EQ(results[1].Outcome, ApplyOutcome::Written);
    EXPECT_EQ(Bytes(), OriginalWith(8, "\xCC\xDD"));
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Pending);
    EXPECT_FALSE(m_catalogue.PatchRecs[0].Installed);
}

TEST_F(ApplyTest, ResourcePackMismatchAndRemovalNeverAsk) {
    TPatchRec packed = PatchWith("packed", {Change(0, "0001", "1111")});
    packed.Data[0].Respacks.emplace_back().Changes.push_back(Change(20, "FFFF", "2222"));
    AddMarked(std::move(packed));
    // Installed patch whose bytes are not its To: removal writes From without asking.
    AddMarked(PatchWith("removed", {Change(30, "5555", "6666")}), /*installed=*/true);
    RecordingQuestions questions(false);
    Apply(m_catalogue, Firmware(), questions);

    EXPECT_TRUE(questions.Asked.empty());
    EXPECT_EQ(Bytes(), OriginalWith(0, "\x11\x11").replace(20, 2, "\x22\x22").replace(30, 2, "\x55\x55"));
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Installed);
    EXPECT_FALSE(m_catalogue.PatchRecs[1].Installed);
    EXPECT_FALSE(m_catalogue.PatchRecs[1].Pending);
}

TEST_F(ApplyTest, SecondPatchOnTheSameBytesIsCheckedAgainstTheBytesReadBefore) {
    AddMarked(PatchWith("A", {Change(4, "0405", "AAAA")}));
    AddMarked(PatchWith("B", {Change(4, "0405", "BBBB")}));
    RecordingQuestions questions;
    Apply(m_catalogue, Firmware(), questions);

    EXPECT_TRUE(questions.Asked.empty());
    EXPECT_EQ(Bytes(), OriginalWith(4, "\xBB\xBB"));
    EXPECT_FALSE(m_catalogue.PatchRecs[0].Installed);
    EXPECT_TRUE(m_catalogue.PatchRecs[1].Installed);
    EXPECT_FALSE(m_catalogue.PatchRecs[0].Pending);
}

TEST_F(ApplyTest, PatchWithoutChangesSucceedsAndIsInstalled) {
    AddMarked(PatchWith("empty", {}));
    RecordingQuestions questions;
    const auto results = Apply(m_catalogue, Firmware(), questions);
    EXPECT_EQ(results.at(0).Outcome, ApplyOutcome::Written);
    EXPECT_EQ(Bytes(), m_original);
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Installed);
}

TEST_F(ApplyTest, OddLengthToWritesWholeBytesAndIsNeverInstalled) {
    AddMarked(PatchWith("odd", {Change(4, "0405", "AABBC")}));
    RecordingQuestions questions;
    Apply(m_catalogue, Firmware(), questions);
    EXPECT_EQ(Bytes(), OriginalWith(4, "\xAA\xBB"));
    const TPatchRec& patch = m_catalogue.PatchRecs[0];
    EXPECT_EQ(patch.Data[0].Changes[0].Current, "AABB");
    EXPECT_FALSE(patch.Installed);
    EXPECT_FALSE(patch.Pending);
}

TEST_F(ApplyTest, MalformedTextFailsThePatchWithTheFileUntouched) {
    AddMarked(PatchWith("bad", {Change(4, "0405", "AABB"), Change(8, "0809", "CCZZ")}));
    AddMarked(PatchWith("good", {Change(12, "0C", "DD")}));
    RecordingQuestions questions;
    const auto results = Apply(m_catalogue, Firmware(), questions);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Failed);
    EXPECT_EQ(results[0].Failure, "'$ZZ' is not a valid integer value");
    // The second line says why.
    EXPECT_EQ(questions.Reported, std::vector<std::string>{"'$ZZ' is not a valid integer value"});
    EXPECT_EQ(Bytes(), OriginalWith(12, "\xDD"));
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Pending);
    EXPECT_FALSE(m_catalogue.PatchRecs[0].Installed);
    EXPECT_TRUE(m_catalogue.PatchRecs[1].Installed);
}

#ifndef _WIN32  // needs fork and a file-size limit
// A write stopped by the file-size limit in a child process: the bytes the patch had written before
// are put back, and so are those of the range the limit cut short; the failure is reported, the
// patch stays marked and the next patch is written.
TEST_F(ApplyTest, InputOutputFailureInTheMiddlePutsThePatchBackAndReports) {
    struct Case {
        const char* name;
        TChangeRec limited;
    };
    const Case cases[] = {
        {"refused at the limit", Change(256, "CCDD", "")},
        {"a short write, then refused", Change(254, "CCDDEEFF", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_catalogue.PatchRecs.clear();
        m_original = test::CountingBytes(256);  // room for the journal below the limit
        test::WriteFile(Firmware(), m_original);
        AddMarkedAsRead(PatchWith("limited", {Change(4, "AABB", ""), c.limited}), /*installed=*/true);
        AddMarked(PatchWith("next", {Change(8, "0809", "EEFF")}));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{256, 256};
            setrlimit(RLIMIT_FSIZE, &limit);
            RecordingQuestions questions;
            std::vector<PatchApplyResult> results;
            try {
                results = Apply(m_catalogue, Firmware(), questions);
            } catch (...) {
                _exit(2);
            }
            const bool ok = results.size() == 2 && results[0].Outcome == ApplyOutcome::Failed &&
                            !results[0].Failure.empty() && questions.Reported.size() == 1 &&
                            questions.Reported[0] == results[0].Failure && m_catalogue.PatchRecs[0].Pending &&
                            m_catalogue.PatchRecs[0].Installed && results[1].Outcome == ApplyOutcome::Written;
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(Bytes(), OriginalWith(8, "\xEE\xFF"));
        EXPECT_FALSE(std::filesystem::exists(m_dir / "fw.cla-journal"));
    }
}
#endif

TEST_F(ApplyTest, AChangePastTheEndIsRefusedBeforeAnyByteAndOnlyTheEndMayGrow) {
    // A removal whose To texts are empty reads nothing, so it counts as installed wherever it lies.
    AddMarkedAsRead(PatchWith("far", {Change(4, "AABB", ""), Change(0x7FFFFFF0, "01", "")}), /*installed=*/true);
    AddMarkedAsRead(PatchWith("at the end", {Change(64, "", "4041"), Change(66, "", "42")}));
    RecordingQuestions questions;
    const auto results = Apply(m_catalogue, Firmware(), questions);

    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Failed);
    EXPECT_EQ(results[1].Outcome, ApplyOutcome::Written);
    EXPECT_EQ(questions.Reported,
              std::vector<std::string>{test::Cp("Смещение 0x7FFFFFF0 лежит за концом файла прошивки (размер 64 байт): "
                                                "ничего не записано.")});
    EXPECT_EQ(Bytes(), m_original + "\x40\x41\x42");
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Pending);
}

// A patch put back takes the bytes it added to the file with it: a later patch that went on from
// there now starts past the end and is refused, instead of being written after a hole.
TEST_F(ApplyTest, APatchGoingOnFromTheExtensionOfAFailedOneIsRefused) {
    // Removals, whose empty To texts read nothing, so the refresh is not stopped at the shorter end.
    AddMarkedAsRead(PatchWith("extends", {Change(64, "4041", ""), Change(4, "AABB", "")}), /*installed=*/true);
    AddMarkedAsRead(PatchWith("goes on", {Change(66, "42", "")}), /*installed=*/true);
    ApplyOptions options;
    bool failed = false;
    options.Hook = [&](WriteStep step, std::size_t n) {
        if (step == WriteStep::Range && n == 1 && !failed) {
            failed = true;
            throw InOutError(kErrDiskFull);
        }
    };
    RecordingQuestions questions;
    const auto results = Apply(m_catalogue, Firmware(), questions, options);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Failed);
    EXPECT_EQ(results[0].Failure, "Disk full");
    EXPECT_EQ(results[1].Outcome, ApplyOutcome::Failed);
    EXPECT_EQ(questions.Reported,
              (std::vector<std::string>{
                  "Disk full",
                  test::Cp("Смещение 0x42 лежит за концом файла прошивки (размер 64 байт): ничего не записано.")}));
    EXPECT_EQ(Bytes(), m_original);
}

TEST_F(ApplyTest, OverwritingTheIdentificationBytesAsksFirst) {
    test::WriteFile(Firmware(), OriginalWith(16, "FW1"));
    m_original = Bytes();
    AddMarked(PatchWith("over the id", {Change(14, "0E0F", "AABB"), Change(17, "57", "58")}));
    AddMarked(PatchWith("same bytes", {Change(16, "46", "46"), Change(20, "14", "CC")}));
    ApplyOptions options;
    options.Id = {16, 3};
    RecordingQuestions no(false);
    auto results = Apply(m_catalogue, Firmware(), no, options);

    EXPECT_EQ(no.Asked, std::vector<std::string>{test::Cp(
                            "Патч \"over the id\" изменяет байты по смещению 0x11, по которым программа распознаёт "
                            "прошивку. После этого прошивка не будет распознана, и отменить патч программой будет "
                            "нельзя.\r\nПродолжить?")});
    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Skipped);
    EXPECT_EQ(results[0].Skip, SkipReason::IdentificationBytes);
    EXPECT_EQ(results[1].Outcome, ApplyOutcome::Written);
    EXPECT_EQ(Bytes(), OriginalWith(20, "\xCC"));

    RecordingQuestions yes(true);
    results = Apply(m_catalogue, Firmware(), yes, options);
    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Written);
    EXPECT_EQ(Bytes(), OriginalWith(20, "\xCC").replace(14, 2, "\xAA\xBB").replace(17, 1, "\x58"));
}

// Only a byte of the identification itself asks, the first and the last included; the bytes just
// before and after it do not.
TEST_F(ApplyTest, OnlyAByteOfTheIdentificationAsks) {
    test::WriteFile(Firmware(), OriginalWith(16, "FW1"));
    const std::string identified = Bytes();
    struct Case {
        const char* name;
        TChangeRec change;
        bool asks;
    };
    const Case cases[] = {
        {"up to the byte before", Change(14, "0E0F", "AABB"), false},
        {"up to the first byte", Change(15, "0F46", "AA47"), true},
        {"from the last byte", Change(18, "3113", "3213"), true},
        {"from the byte after", Change(19, "13", "CC"), false},
    };
    ApplyOptions options;
    options.Id = {16, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(Firmware(), identified);
        m_catalogue.PatchRecs.clear();
        AddMarked(PatchWith(c.name, {c.change}));
        RecordingQuestions no(false);
        const auto results = Apply(m_catalogue, Firmware(), no, options);
        EXPECT_EQ(no.Asked.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(results.at(0).Outcome, c.asks ? ApplyOutcome::Skipped : ApplyOutcome::Written);
    }
}

// Partly present: only the changes holding their To bytes get their From bytes back.
TEST_F(ApplyTest, RemovingThePresentChangesOfAPatchNotInstalled) {
    test::WriteFile(Firmware(), OriginalWith(10, "\xEE\xFF"));
    TPatchRec& patch = AddMarked(
        PatchWith("partly", {Change(4, "0405", "AABB"), Change(10, "0A0B", "eeff"), Change(20, "1415", "1415")}));
    patch.Data[0].Respacks.emplace_back().Changes.push_back(Change(30, "1E", "99"));
    ApplyOptions options;
    options.RemovePresent = {0};
    RecordingQuestions questions;
    const auto results = Apply(m_catalogue, Firmware(), questions, options);

    EXPECT_TRUE(questions.Asked.empty());
    ASSERT_EQ(results.at(0).Outcome, ApplyOutcome::Written);
    EXPECT_EQ(results[0].PresentChanges, 1);
    EXPECT_EQ(results[0].TotalChanges, 4);
    EXPECT_EQ(Bytes(), m_original);
    EXPECT_FALSE(m_catalogue.PatchRecs[0].Installed);
    EXPECT_FALSE(m_catalogue.PatchRecs[0].Pending);
    EXPECT_EQ(CountPresentChanges(m_catalogue.PatchRecs[0]), 0);
}

// Another run was killed while writing: Apply undoes that first, says so, and goes on.
TEST_F(ApplyTest, AnInterruptedWriteIsUndoneAndReportedBeforeApplying) {
    Journal journal;
    journal.FirmwareSize = m_original.size();
    journal.Ranges.push_back({40, m_original.substr(40, 2), "\x11\x22"});
    test::WriteFile(Firmware(), OriginalWith(40, "\x11"));  // killed half way
    journal.Firmware = FirmwareFile::Open(Firmware()).Identity();
    test::WriteFile(m_dir / "fw.cla-journal", SerializeJournal(journal));
    AddMarked(PatchWith("A", {Change(4, "0405", "AABB")}));
    RecordingQuestions questions;
    Apply(m_catalogue, Firmware(), questions);

    ASSERT_EQ(questions.Recoveries.size(), 1u);
    EXPECT_EQ(questions.Recoveries[0].Outcome, RecoveryOutcome::RolledBack);
    EXPECT_EQ(Bytes(), OriginalWith(4, "\xAA\xBB"));
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Installed);
}

// The same flags as a build of the same patch files from the firmware as Apply left it.
TEST_F(ApplyTest, RefreshEqualsVerBinChangeOfTheSameFiles) {
    test::WriteFile(Firmware(), OriginalWith(0, "FW1"));
    const auto patches = m_dir / "Patches";
    auto patchFile = [&](const std::string& name, const std::string& blocks) {
        test::WriteFile(patches / name, "<info title=\"" + name + "\" id=\"" + name + "\" version=\"1\">\r\n" + blocks);
    };
    auto block = [](const std::string& body) {
        return "<patchdata firmware=\"FW1\">\r\n<changes>\r\n" + body + "</changes>\r\n</patchdata>\r\n";
    };
    auto nord = [](const std::string& offset, const std::string& from, const std::string& to) {
        return "<nord offset=\"" + offset + "\" from=\"" + from + "\" to=\"" + to + "\"/>\r\n";
    };
    patchFile("a.smp", block(nord("0x10", "1011", "aabb")));                                    // the one applied
    patchFile("b.smp", block(nord("0x10", "1011", "AABB")) + block(nord("0x20", "20", "EE")));  // 2nd block absent
    patchFile("c.smp", block(nord("0x30", "3031", "3031")));                                    // present already
    patchFile("d.smp", block(nord("0x10", "1011", "aabb")) + block(nord("0x30", "30", "30")));  // both after Apply
    patchFile("e.smp", "<patchdata firmware=\"FW1\">\r\n<respack title=\"R\">\r\n" + nord("0x38", "38", "EE") +
                           "</respack>\r\n</patchdata>\r\n");  // resource pack absent

    VerBinChange(m_catalogue, Firmware(), "FW1", patches);
    ASSERT_EQ(m_catalogue.PatchRecs.size(), 5u);
    m_catalogue.PatchRecs[4].Installed = true;  // wrong on purpose: the refresh must correct it
    m_catalogue.PatchRecs[0].Pending = true;
    RecordingQuestions questions;
    Apply(m_catalogue, Firmware(), questions);

    Catalogue fresh;
    VerBinChange(fresh, Firmware(), "FW1", patches);
    const bool expected[] = {true, false, true, true, false};
    for (std::size_t i = 0; i < fresh.PatchRecs.size(); ++i) {
        SCOPED_TRACE(fresh.PatchRecs[i].Title);
        EXPECT_EQ(m_catalogue.PatchRecs[i].Installed, fresh.PatchRecs[i].Installed);
        EXPECT_EQ(m_catalogue.PatchRecs[i].Installed, expected[i]);
    }
}

TEST_F(ApplyTest, RefreshFailureThrowsAndLaterPatchesKeepTheirState) {
    AddMarked(PatchWith("written", {Change(0, "0001", "AAAA")}));
    TPatchRec pastEnd = PatchWith("past the end", {Change(0, "", "AAAA"), Change(62, "", "3E3F0000")});
    pastEnd.Installed = true;
    m_catalogue.PatchRecs.push_back(pastEnd);
    TPatchRec after = PatchWith("after", {Change(8, "", "0809")});
    after.Data[0].Changes[0].Current = "old";
    m_catalogue.PatchRecs.push_back(after);

    RecordingQuestions questions;
    try {
        Apply(m_catalogue, Firmware(), questions);
        FAIL() << "the refresh should have failed";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.Code(), kErrReadBeyondEnd);
    }
    EXPECT_EQ(Bytes(), OriginalWith(0, "\xAA\xAA"));
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Installed);
    EXPECT_TRUE(m_catalogue.PatchRecs[1].Installed);  // although its first change was read, not installed
    EXPECT_FALSE(m_catalogue.PatchRecs[2].Installed);
    EXPECT_EQ(m_catalogue.PatchRecs[2].Data[0].Changes[0].Current, "old");
}

// A firmware that is no regular file (a device, a pipe) is read change by change, and a change that
// reads nothing gets its bytes at once, also one of a later patch before the read that fails. The
// patches after the failing one are then given back what they held.
TEST_F(ApplyTest, RefreshFailureGivesTheLaterPatchesBackTheirPresentBytes) {
    const auto pipe = m_dir / "pipe.cla";
    if (!test::MakeFifo(pipe)) GTEST_SKIP() << "no FIFOs here";
    m_catalogue.PatchRecs.push_back(PatchWith("unreadable", {Change(0, "0001", "AAAA", "0001")}));
    m_catalogue.PatchRecs.push_back(PatchWith("after", {Change(8, "", "", "old")}));
    EXPECT_THROW(RefreshInstalled(m_catalogue, pipe), InOutError);
    EXPECT_EQ(m_catalogue.PatchRecs[0].Data[0].Changes[0].Current, "0001");
    EXPECT_EQ(m_catalogue.PatchRecs[1].Data[0].Changes[0].Current, "old");
}

TEST_F(ApplyTest, FirmwareHeldElsewhereFailsEveryPatchAndTheRefresh) {
    AddMarked(PatchWith("A", {Change(4, "0405", "AABB")}));
    AddMarked(PatchWith("B", {Change(8, "0809", "CCDD")}));
    FirmwareFile holder = FirmwareFile::Open(Firmware());
    RecordingQuestions questions;
    try {
        Apply(m_catalogue, Firmware(), questions);
        FAIL() << "the refresh should have failed";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.Code(), kErrSharingViolation);
    }
    holder.Close();
    EXPECT_EQ(questions.Reported.size(), 2u);
    EXPECT_EQ(Bytes(), m_original);
    EXPECT_TRUE(m_catalogue.PatchRecs[0].Pending);
    EXPECT_TRUE(m_catalogue.PatchRecs[1].Pending);
}

}  // namespace
}  // namespace tessolan
