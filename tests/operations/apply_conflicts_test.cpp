// The questions an Apply asks for the window: once per conflicting pair before anything is written,
// and where the undo data differ below the undo-data question.
#include <gtest/gtest.h>

#include "analysis/conflicts.h"
#include "operations/apply.h"
#include "operations/apply_conflicts.h"
#include "operations/operations_helpers.h"
#include "support/test_support.h"
#include "text/text_utils.h"

namespace tessolan {
namespace {

using test::Apply;

using test::Change;
using test::PatchWith;

// Answers conflict questions from a list, in the order they are asked, and keeps their texts. The
// base class is constructed with true and handles the other questions.
class ScriptedQuestions : public test::RecordingQuestions {
public:
    explicit ScriptedQuestions(std::vector<bool> conflictAnswers)
        : RecordingQuestions(true), m_answers(std::move(conflictAnswers)) {}
    bool AskInstallConflicting(const std::string& text) override {
        // Kept before the answer is looked up, so a question nobody planned for still shows in the
        // comparison of texts.
        Conflicts.push_back(Utf8(text));
        // Once the list is used up, the answer is No.
        if (m_answers.empty()) return false;
        const bool answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }
    // The questions come in Windows-1251, while the expected texts here are UTF-8 literals.
    static std::string Utf8(const std::string& text) { return Cp1251ToUtf8(text); }

    std::vector<std::string> Conflicts;

private:
    std::vector<bool> m_answers;
};

enum Mark { Idle, Install, Installed, Remove };

// Pending means that the state is to change: Install is pending only, Installed is installed only,
// Remove is both, and Idle is neither.
TPatchRec Marked(const std::string& title, Mark mark, std::vector<TChangeRec> changes) {
    TPatchRec patch = PatchWith(title, std::move(changes));
    patch.Installed = mark == Installed || mark == Remove;
    patch.Pending = mark == Install || mark == Remove;
    return patch;
}

// The first name is the patch that a No leaves out, the second the one it clashes with. That need
// not follow list order: a marked P0 is asked about against an installed P2.
std::string Question(const std::string& later, const std::string& other, bool installed) {
    return "Патч \"" + later + "\" конфликтует с " + (installed ? "установленным " : "") + "патчем \"" + other +
           "\": они изменяют одни и те же байты по-разному.\r\nУстановить патч \"" + later + "\"?";
}

TEST(AskConflicts, OncePerPairLaterPatchSkippedOnNo) {
    struct Case {
        const char* name;
        std::vector<Mark> marks;  // of patches P0, P1, P2, all writing offset 0x10 differently
        std::vector<bool> answers;
        std::vector<std::string> asked;
        std::vector<int32_t> skippedFor;  // per patch: the patch whose conflict skipped it, or -1
    };
    // A patch being removed or left unmarked causes no question, as its bytes will not stay beside
    // the new ones. An installed patch that stays does, wherever it is in the list, and a No skips
    // the marked patch, never the installed one.
    const Case cases[] = {
        {"two marked, No", {Install, Install, Idle}, {false}, {Question("P1", "P0", false)}, {-1, 0, -1}},
        {"two marked, Yes", {Install, Install, Idle}, {true}, {Question("P1", "P0", false)}, {-1, -1, -1}},
        {"marked after an installed one",
         {Installed, Install, Idle},
         {false},
         {Question("P1", "P0", true)},
         {-1, 0, -1}},
        {"marked before an installed one",
         {Install, Idle, Installed},
         {false},
         {Question("P0", "P2", true)},
         {2, -1, -1}},
        {"installed one being removed", {Remove, Install, Idle}, {}, {}, {-1, -1, -1}},
        {"unmarked ones", {Idle, Install, Idle}, {}, {}, {-1, -1, -1}},
        // P1 skipped: P2 is then asked about P0 only.
        {"three marked",
         {Install, Install, Install},
         {false, true},
         {Question("P1", "P0", false), Question("P2", "P0", false)},
         {-1, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TPatchRec> patches;
        // Three different values for the same byte, so any two of these patches conflict.
        const char* values[] = {"11", "22", "33"};
        for (std::size_t i = 0; i < c.marks.size(); ++i)
            patches.push_back(Marked("P" + std::to_string(i), c.marks[i], {Change(0x10, "00", values[i], "00")}));
        ScriptedQuestions questions(c.answers);
        std::vector<int32_t> skippedFor;
        // The result has one entry per patch, in patch order, with -1 in With for a patch that is
        // not skipped.
        for (const ConflictSkip& skip : AskConflicts(patches, FindConflicts(patches), {}, questions))
            skippedFor.push_back(skip.With);
        EXPECT_EQ(questions.Conflicts, c.asked);
        EXPECT_EQ(skippedFor, c.skippedFor);
    }
}

class ApplyConflictsTest : public ::testing::Test {
protected:
    void SetUp() override { test::WriteFile(Firmware(), test::CountingBytes(64)); }
    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }
    void Add(TPatchRec patch) {
        // Reads the bytes now in the file into the patch, so the firmware has to be written before
        // a patch is added; SetUp does that.
        test::ReadCurrents(Firmware(), patch);
        patch.Installed = false;
        patch.Pending = true;
        m_catalogue.PatchRecs.push_back(std::move(patch));
    }
    test::TempDir m_dir;
    Catalogue m_catalogue;
};

TEST_F(ApplyConflictsTest, NoSkipsTheLaterPatchBeforeAnythingIsWritten) {
    Add(PatchWith("A", {Change(4, "04", "AA")}));
    Add(PatchWith("B", {Change(4, "04", "BB")}));
    const std::vector<PatchConflict> conflicts = FindConflicts(m_catalogue.PatchRecs);
    ScriptedQuestions questions({false});
    ApplyOptions options;
    // The options hold only a pointer, so the vector has to outlive the call to Apply.
    options.Conflicts = &conflicts;
    const auto results = Apply(m_catalogue, Firmware(), questions, options);
    ASSERT_EQ(questions.Conflicts.size(), 1u);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Written);
    EXPECT_EQ(results[1].Outcome, ApplyOutcome::Skipped);
    EXPECT_EQ(results[1].Skip, SkipReason::Conflict);
    EXPECT_TRUE(m_catalogue.PatchRecs[1].Pending);  // stays marked
    // A's byte stands at offset 4, which shows that the refused B wrote nothing.
    EXPECT_EQ(test::ReadFile(Firmware())[4], '\xAA');
    // Without the conflicts the questions stay as they were: both are written, the later last.
    m_catalogue.PatchRecs[0].Pending = false;
    m_catalogue.PatchRecs[0].Installed = false;
    ScriptedQuestions quiet({});
    Apply(m_catalogue, Firmware(), quiet);
    EXPECT_TRUE(quiet.Conflicts.empty());
}

TEST(UndoMismatchDetails, ListsFiveOffsetsWithThePatchesInTheWay) {
    std::vector<TPatchRec> patches;
    // Installed, and its new byte EE is the one now found at 0x20, so it can be named as the patch
    // in the way.
    TPatchRec other = PatchWith("Other", {Change(0x20, "00", "EE", "EE")});
    other.Installed = true;
    patches.push_back(other);
    std::vector<TChangeRec> changes;
    changes.push_back(Change(0x10, "01", "F1", "01"));  // matches its undo data: not listed
    changes.push_back(Change(0x20, "00", "F2", "EE"));  // Other's bytes stand here
    // Together with 0x20 these make six mismatches, one more than the five that are listed, so the
    // text ends by counting one more.
    for (int32_t offset : {0x30, 0x40, 0x50, 0x60, 0x70}) changes.push_back(Change(offset, "ab", "F3", "CD"));
    patches.push_back(PatchWith("Mine", changes));

    EXPECT_EQ(ScriptedQuestions::Utf8(UndoMismatchDetails(patches, 1)),
              "\r\n\r\nОтличия:"
              "\r\n0x20: ожидалось 00, найдено EE (мешает: \"Other\")"
              "\r\n0x30: ожидалось ab, найдено CD\r\n0x40: ожидалось ab, найдено CD"
              "\r\n0x50: ожидалось ab, найдено CD\r\n0x60: ожидалось ab, найдено CD"
              "\r\nи ещё 1");
    patches.push_back(PatchWith("Clean", {Change(0x90, "01", "F1", "01")}));
    // Forty hex digits stand for 20 bytes; each side is cut to 32 digits followed by dots.
    patches.push_back(
        PatchWith("Long", {Change(0xA0, std::string(40, '0'), std::string(40, 'F'), std::string(40, '1'))}));
    EXPECT_EQ(
        ScriptedQuestions::Utf8(UndoMismatchDetails(patches, 3)),
        "\r\n\r\nОтличия:\r\n0xA0: ожидалось " + std::string(32, '0') + "..., найдено " + std::string(32, '1') + "...");
    // Patch 2 is "Clean", whose current byte equals its undo data. The result is an empty string,
    // without even the heading.
    EXPECT_EQ(UndoMismatchDetails(patches, 2), "");
    // Changes[2] is the one at 0x30, after 0x10 and 0x20. Its undo data are "ab", so "AB" now
    // counts as equal and the offset drops out of the list.
    patches[1].Data[0].Changes[2].Current = "AB";  // letter case ignored
    EXPECT_EQ(ScriptedQuestions::Utf8(UndoMismatchDetails(patches, 1)).find("0x30"), std::string::npos);
}

}  // namespace
}  // namespace tessolan
