/*
 * Runs the commands check, conflicts, list and lint as a user would and compares exit codes, text
 * and JSON. The fixture writes a small firmware, the table that recognises it and three patches
 * whose states follow from single bytes, so each expected value can be worked out by hand. Tests
 * may add or remove patch files before running a command again. The last test runs the same
 * commands on the demo data of the built program.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::RunCli;

// A firmware recognised as "FW1" (byte i at offset i) and three patches: Alpha half installed,
// Delta installed, Epsilon not installed and finding Delta's bytes where it expects its own.
class AnalysisCliTest : public ::testing::Test {
protected:
    // Patch indices follow the file names: a.smp is 0, d.smp is 1 and e.smp is 2. Alpha is partial
    // because 0x30 already holds its CC while 0x20 still holds 20 21. Delta and Epsilon both write
    // 0x50, one EE and the other 77, which is the single conflict the tests expect.
    void SetUp() override {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        // Replaces three bytes with three, so every later byte keeps its offset. The idofs="10" in
        // phone.rxt is hexadecimal and points to this text.
        bytes.replace(0x10, 3, "FW1");
        bytes[0x30] = '\xCC';
        bytes[0x50] = '\xEE';
        test::WriteFile(Firmware(), bytes);
        test::WriteFile(App() / "FW" / "phone.rxt", "<x id=\"FW1\" idofs=\"10\" size=\"3\"/>\r\n");
        Patch("a.smp", "Alpha", "alpha", Nord("0x20", "2021", "AABB") + Nord("0x30", "30", "cc"));
        Patch("d.smp", "Delta", "delta", Nord("0x50", "50", "EE"));
        Patch("e.smp", "Epsilon", "epsilon", Nord("0x50", "50", "77"));
    }

    // Takes the change lines ready-made from Nord, one or more joined together, and puts them into
    // a single block for FW1.
    void Patch(const std::string& file, const std::string& title, const std::string& id, const std::string& changes) {
        test::WriteFile(App() / "Patches" / file, "<info title=\"" + title + "\" id=\"" + id +
                                                      "\" group=\"G\" version=\"1\">\r\n"
                                                      "<patchdata firmware=\"FW1\">\r\n<changes>\r\n" +
                                                      changes + "</changes>\r\n</patchdata>\r\n");
    }
    static std::string Nord(const std::string& offset, const std::string& from, const std::string& to) {
        return "<nord offset=\"" + offset + "\" from=\"" + from + "\" to=\"" + to + "\"/>\r\n";
    }

    // The command, the firmware, the rest, and the program folder.
    test::CliResult Run(std::vector<std::string> args) {
        // The firmware goes right after the command, so args must hold at least the command:
        // {"check", "alpha"} becomes check, fw.cla, alpha, --app-dir and the folder. The lint
        // tests call RunCli themselves, because lint takes the firmware as an option.
        args.insert(args.begin() + 1, Firmware().string());
        args.push_back("--app-dir");
        args.push_back(App().string());
        return RunCli(args);
    }
    fs::path Firmware() const { return m_dir / "fw.cla"; }
    fs::path App() const { return m_dir / "app"; }

    test::TempDir m_dir;
};

// The status comes from comparing the bytes present with both texts: equal to "to" is patched,
// equal to "from" is original, and anything else is other. At 0x50 the file holds EE, neither
// Epsilon's 50 nor its 77, and EE is what Delta writes, so patch 1 is in the way. JSON offsets are
// decimal, 0x50 being 80. The present bytes are in capitals, while "to" stays as the patch file
// wrote it.
TEST_F(AnalysisCliTest, CheckGivesStatesChangesAndThePatchesInTheWay) {
    const auto result = Run({"check", "--json", "alpha", "2"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const json expected = json::parse(R"([
      {"index": 0, "title": "Alpha", "id": "alpha", "state": "partial", "patched": 1, "changes": 2, "items": [
        {"offset": 32, "from": "2021", "to": "AABB", "present": "2021", "status": "original", "in_the_way": []},
        {"offset": 48, "from": "30", "to": "cc", "present": "CC", "status": "patched", "in_the_way": []}]},
      {"index": 2, "title": "Epsilon", "id": "epsilon", "state": "not installed", "patched": 0, "changes": 1, "items": [
        {"offset": 80, "from": "50", "to": "77", "present": "EE", "status": "other", "in_the_way": [1]}]}
    ])");
    // Compares parsed values, so spacing and the order of keys do not matter.
    EXPECT_EQ(json::parse(result.Out), expected);

    // The output follows the order of the arguments and not the index order. Epsilon is named by
    // its title here and Delta by its id.
    const auto text = Run({"check", "Epsilon", "delta"});
    EXPECT_EQ(text.ExitCode, 0) << text.Err;
    EXPECT_EQ(text.Out, "[2] Epsilon: not installed, 0 of 1 changes patched\n"
                        "  0x50  from 50  to 77  present EE  other, in the way: [1] Delta\n"
                        "[1] Delta: installed, 1 of 1 changes patched\n"
                        "  0x50  from 50  to EE  present EE  patched\n");
}

TEST_F(AnalysisCliTest, ConflictsListEachPairOnceAndExitSixWhenThereAreSome) {
    const auto some = Run({"conflicts", "--json"});
    EXPECT_EQ(some.ExitCode, 6) << some.Err;
    EXPECT_EQ(json::parse(some.Out), json::parse(R"([{"a": 1, "b": 2, "offsets": [80], "kind": "write-write"}])"));
    const auto text = Run({"conflicts"});
    EXPECT_EQ(text.ExitCode, 6);
    EXPECT_EQ(text.Out, "1\t2\twrite-write\t0x50\tDelta\tEpsilon\n");

    // Without Epsilon no two patches write the same offset. The result is then an empty array and
    // exit code 0, so a script can tell the two outcomes apart by the code alone.
    fs::remove(App() / "Patches" / "e.smp");
    const auto none = Run({"conflicts", "--json"});
    EXPECT_EQ(none.ExitCode, 0) << none.Err;
    EXPECT_EQ(none.Out, "[]\n");
}

TEST_F(AnalysisCliTest, ListShowsPartialAndJsonCarriesStateChangesAndConflicts) {
    const auto text = Run({"list"});
    EXPECT_EQ(text.ExitCode, 0) << text.Err;
    EXPECT_EQ(text.Out, "0\tpartial\tno\tG\tAlpha\t1\n1\tyes\tno\tG\tDelta\t1\n2\tno\tno\tG\tEpsilon\t1\n");

    const auto result = Run({"list", "--json"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const json patches = json::parse(result.Out)["patches"];
    // Stops the test here if the count is wrong, because the loop below indexes three elements and
    // reading past the end of a const json array is undefined.
    ASSERT_EQ(patches.size(), 3u);
    const struct {
        const char* state;
        int patched, changes;
        std::vector<int> conflicts;
    } expected[] = {{"partial", 1, 2, {}}, {"installed", 1, 1, {2}}, {"not installed", 0, 1, {1}}};
    // A conflict shows on both sides: Delta lists 2 and Epsilon lists 1. Alpha's Installed is
    // false although its state is partial, since one of its two changes is still missing.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(patches[i]["state"], expected[i].state);
        EXPECT_EQ(patches[i]["patched"], expected[i].patched);
        EXPECT_EQ(patches[i]["changes"], expected[i].changes);
        EXPECT_EQ(patches[i]["conflicts"], json(expected[i].conflicts));
        EXPECT_EQ(patches[i]["Installed"], i == 1);  // the record's own fields stay
    }
}

// The four files are the three patches and phone.rxt; bad.smp makes five.
TEST_F(AnalysisCliTest, LintReportsEveryFileAndExitsSevenWithErrors) {
    const auto clean = RunCli({"lint", "--app-dir", App().string()});
    EXPECT_EQ(clean.ExitCode, 0) << clean.Err;
    EXPECT_EQ(clean.Out, "files checked: 4, errors: 0, warnings: 0\n");

    test::WriteFile(App() / "Patches" / "bad.smp",
                    "<patchdata firmware=\"FW1\">\r\n<nord offset=\"x\" to=\"01\"/>\r\n");
    // With a firmware given, lint also reports the conflict between Delta and Epsilon, once, under
    // the first of the two files. The JSON run below leaves the firmware out, and its findings
    // hold the unreadable file alone.
    const auto text = RunCli({"lint", "--app-dir", App().string(), "--firmware", Firmware().string()});
    EXPECT_EQ(text.ExitCode, 7) << text.Err;
    EXPECT_EQ(text.Out,
              "Patches/bad.smp:2: error: unreadable-file: 'x' is not a valid integer value\n"
              "Patches/d.smp: warning: conflict: conflicts with the patch \"Epsilon\" (write-write at 0x50) in "
              "Patches/e.smp\n"
              "files checked: 5, errors: 1, warnings: 1\n");

    const auto result = RunCli({"lint", "--json", "--app-dir", App().string()});
    EXPECT_EQ(result.ExitCode, 7);
    EXPECT_EQ(json::parse(result.Out), json::parse(R"({"findings": [{"file": "Patches/bad.smp", "line": 2,
        "severity": "error", "code": "unreadable-file", "message": "'x' is not a valid integer value"}],
        "files": 5})"));
}

// The exit code tells the failures apart: 2 for an unknown patch name, 1 for a missing file and 3
// for a firmware that is not recognised.
TEST_F(AnalysisCliTest, BadInputGivesAMessageAndNeverWrites) {
    const std::string bytes = test::ReadFile(Firmware());
    // The time is kept beside the bytes because writing the same contents back would leave the
    // bytes equal and change only the time.
    const auto modified = fs::last_write_time(Firmware());

    // The id alpha exists, yet nothing is printed for it: one unknown name stops the command
    // before any output.
    const auto unknown = Run({"check", "alpha", "nothing"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(unknown.Err, "No patch is named \"nothing\" (give an index, an id or a title)\n");
    EXPECT_EQ(unknown.Out, "");

    const fs::path missing = m_dir / "missing.cla";
    // The first element spells out its type because the list's element type is deduced from it;
    // the bare braces after it could not supply one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"check", missing.string(), "0"},
                                                 {"conflicts", missing.string()},
                                                 {"lint", "--firmware", missing.string()}}) {
        SCOPED_TRACE(args.front());
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--app-dir", App().string()});
        const auto result = RunCli(all);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Err, missing.string() + ": File not found\n");
    }

    // Readable, but all zeros, so the text expected at 0x10 is not there and no version matches.
    test::WriteFile(m_dir / "other.cla", std::string(64, '\0'));
    const auto other = RunCli({"lint", "--firmware", (m_dir / "other.cla").string(), "--app-dir", App().string()});
    EXPECT_EQ(other.ExitCode, 3);
    EXPECT_EQ(other.Err, "This firmware version is not supported.\n");

    for (const char* command : {"check", "conflicts"}) Run({command, "0"});
    RunCli({"lint", "--firmware", Firmware().string(), "--app-dir", App().string()});
    EXPECT_EQ(test::ReadFile(Firmware()), bytes);
    EXPECT_EQ(fs::last_write_time(Firmware()), modified);
}

// The examples of the command-line guide, on the demo data beside the built program.
TEST(DemoAnalysis, ConflictsPartialPatchAndLintExamples) {
    const fs::path bin = fs::path(TESSOLAN_CLI).parent_path();
    const std::string firmware = (bin / "demo" / "demo.cla").string();
    const auto conflicts = RunCli({"conflicts", firmware, "--json"});
    EXPECT_EQ(conflicts.ExitCode, 6) << conflicts.Err;
    const json pairs = json::parse(conflicts.Out);
    // Both pairs are indexed below, so a different count has to end the test here.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0]["kind"], "write-write");  // the two versions of the big clock

    const auto check = RunCli({"check", firmware, "tsl.usbfastcharge", "--json"});
    ASSERT_EQ(check.ExitCode, 0) << check.Err;
    EXPECT_EQ(json::parse(check.Out)[0]["state"], "partial");
    // Ties the second conflict to the partly installed patch through the index that check reports,
    // so no index is written into the test.
    EXPECT_EQ(pairs[1]["b"], json::parse(check.Out)[0]["index"]);

    const auto lint = RunCli(
        {"lint", "--json", "--app-dir", (bin / "demo" / "lint-examples").string(), "--firmware", firmware});
    EXPECT_EQ(lint.ExitCode, 7) << lint.Err;
    const json report = json::parse(lint.Out);
    std::vector<std::string> codes;
    for (const json& finding : report["findings"]) codes.push_back(finding["code"]);
    // The vectors are compared in order, so this fixes the sequence of the findings as well as
    // their codes.
    EXPECT_EQ(codes, (std::vector<std::string>{"unreadable-file", "length-mismatch", "no-undo-data", "overlap",
                                               "outside-file", "over-identification", "option-length-mismatch"}));

    const auto clean = RunCli({"lint", "--firmware", firmware});
    EXPECT_EQ(clean.ExitCode, 0) << clean.Out << clean.Err;
}

}  // namespace
}  // namespace tessolan
