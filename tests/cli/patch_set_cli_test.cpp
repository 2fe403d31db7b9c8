/*
 * Runs set-export and set-apply on copies of the demo firmwares and checks both the output and the
 * resulting bytes. Most tests copy a firmware into a temporary folder, get a set from ExportedSet
 * or write one by hand, apply it and read the firmware back. The copies keep the demo data shared
 * by the tests unchanged, while the patches themselves are taken from the program's own folder
 * through --app-dir.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

using test::RunCli;

// Patch sets on the demo collection beside the built program: demo.cla and the newer demo2.cla,
// on which five of the demo patches have a block V2 bytes further on.
class PatchSetCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_bin = std::filesystem::path(TESSOLAN_CLI).parent_path();
        // Skipping in SetUp also keeps the test body from running, so no test gets as far as
        // copying a missing file.
        if (!std::filesystem::exists(m_bin / "demo" / "demo2.cla")) GTEST_SKIP() << "demo data not generated";
    }
    std::string Copy(const char* name) {
        const auto path = m_dir / name;
        // Overwriting lets a test call Copy again to put the shipped bytes back under the same
        // path.
        std::filesystem::copy_file(m_bin / "demo" / name, path, std::filesystem::copy_options::overwrite_existing);
        return path.string();
    }
    test::CliResult Run(std::vector<std::string> args) {
        args.push_back("--app-dir");
        args.push_back(m_bin.string());
        return RunCli(args);
    }
    // Installs four patches, three with options changed from the shipped values, and saves the set.
    std::string ExportedSet(const std::string& firmware) {
        // EXPECT is used throughout because the ASSERT macros return without a value and do not
        // compile in a function that returns a string. A failed step is therefore recorded and the
        // later ones still run.
        EXPECT_EQ(Run({"install", firmware, "6", "tsl.menuspeed", "tsl.loudspeaker", "tsl.javaheap"}).ExitCode, 0);
        EXPECT_EQ(
            Run({"options", firmware, "6", "--set", "Показывать секунды=Да", "--set", "Размер цифр=Крупные"}).ExitCode,
            0);
        EXPECT_EQ(Run({"options", firmware, "tsl.javaheap", "--set", "Размер кучи=2 МБ"}).ExitCode, 0);
        EXPECT_EQ(Run({"options", firmware, "tsl.loudspeaker", "--set", "Усиление=Максимум"}).ExitCode, 0);
        // The set is taken from the firmware as it now stands, so it can also list patches that
        // were not named in the install above, such as tsl.silentcam.
        const auto exported = Run({"set-export", "--json", firmware});
        EXPECT_EQ(exported.ExitCode, 0) << exported.Err;
        const auto set = (m_dir / "set.json").string();
        test::WriteFile(set, exported.Out);
        return set;
    }
    nlohmann::json Options(const std::string& firmware, const char* patch) {
        // Output that is not JSON makes the parser throw, which fails the calling test.
        return nlohmann::json::parse(Run({"options", "--json", firmware, patch}).Out);
    }

    std::filesystem::path m_bin;
    test::TempDir m_dir;
};

TEST_F(PatchSetCliTest, ExportRestoreApplyGivesTheSameBytesAndOptions) {
    const std::string firmware = Copy("demo.cla");
    const std::string set = ExportedSet(firmware);
    // Taken after the last change to the options, these bytes are what applying the set must
    // reproduce exactly.
    const std::string patched = test::ReadFile(firmware);
    const auto json = nlohmann::json::parse(test::ReadFile(set));
    EXPECT_EQ(json["firmware"], "TSL-DEMO-01");
    EXPECT_EQ(json["patches"][0]["id"], "tsl.bigclock");
    EXPECT_EQ(json["patches"][0]["options"]["Размер цифр"], "Крупные");

    // The path is the same as before, so the variable firmware now names an unpatched file.
    Copy("demo.cla");  // the shipped firmware again
    const auto applied = Run({"set-apply", firmware, set});
    EXPECT_EQ(applied.ExitCode, 0) << applied.Out << applied.Err;
    EXPECT_EQ(test::ReadFile(firmware), patched);
    EXPECT_EQ(Options(firmware, "6")[1]["value"], "Крупные");
    // A successful run must leave no journal file beside the firmware.
    EXPECT_FALSE(std::filesystem::exists(firmware + "-journal"));
}

TEST_F(PatchSetCliTest, ASetFromOneVersionAppliesOnTheOther) {
    const std::string set = ExportedSet(Copy("demo.cla"));
    const std::string newer = Copy("demo2.cla");
    const std::string shipped = test::ReadFile(newer);

    // The dry run has to come first: the next check compares the file with its shipped bytes,
    // which would fail after the real run.
    const auto dry = Run({"set-apply", "--dry-run", newer, set});
    EXPECT_EQ(test::ReadFile(newer), shipped);
    const auto applied = Run({"set-apply", newer, set});
    // The silent-camera patch of the old firmware has no block for the new one: reported, exit 5.
    EXPECT_EQ(applied.ExitCode, 5);
    // A dry run foretells the exit code of the real one, including the 5 for a skipped patch.
    EXPECT_EQ(dry.ExitCode, applied.ExitCode);
    EXPECT_NE(applied.Out.find("The set was saved on firmware TSL-DEMO-01; applying it to TSL-DEMO-02.\n"),
              std::string::npos);
    EXPECT_NE(
        applied.Out.find("skipped: tsl.silentcam: no patch with the id \"tsl.silentcam\" has data for this firmware\n"),
        std::string::npos);

    const auto exported = nlohmann::json::parse(Run({"set-export", "--json", newer}).Out);
    // What the new firmware should export is derived from the old set: the firmware name is
    // replaced and the one patch that could not be carried over is removed. Everything else,
    // option values included, must be equal.
    auto expected = nlohmann::json::parse(test::ReadFile(set));
    expected["firmware"] = "TSL-DEMO-02";
    auto& patches = expected["patches"];
    patches.erase(
        std::remove_if(patches.begin(), patches.end(), [](const auto& p) { return p["id"] == "tsl.silentcam"; }),
        patches.end());
    // The same patches with the same option values, in the new firmware's catalogue order.
    auto sorted = [](nlohmann::json list) {
        // Ordering both lists by id leaves only the contents of the entries to differ. The list is
        // taken by value, so the originals keep their order.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a["id"] < b["id"]; });
        return list;
    };
    EXPECT_EQ(sorted(exported["patches"]), sorted(patches));
}

TEST_F(PatchSetCliTest, BadSetFilesWriteNothing) {
    const std::string firmware = Copy("demo.cla");
    const std::string shipped = test::ReadFile(firmware);
    struct Case {
        const char* Name;
        // Null means that nothing is created under the name, which gives the missing file case.
        const char* Text;  // empty: a folder of that name
        int Exit;
        const char* Err;  // the start of the reason
        bool NamesSet;    // a failure of the set file starts with its name
    };
    // Each case fails at another stage: reading the file, parsing it, checking its shape, or
    // finding a patch to install. Entries are counted from 1 in the messages. The value 1e400 is
    // valid JSON syntax but exceeds the largest double, about 1.8e308, so it has a message of its
    // own. Only the set that is well formed but fits nothing exits with 5.
    const Case cases[] = {
        {"not-json", "{\"patches\": [", 1, "The set file is not valid JSON: ", true},
        {"not-an-object", "[1, 2]", 1, "The set file has the wrong shape: it is not a JSON object", true},
        {"no-patches", "{\"firmware\": \"TSL-DEMO-01\"}", 1,
         "The set file has the wrong shape: it has no list \"patches\"", true},
        {"entry-without-id", "{\"patches\": [{\"title\": \"x\"}]}", 1,
         "The set file has the wrong shape: entry 1 has no \"id\"", true},
        {"option-not-text", "{\"patches\": [{\"id\": \"tsl.javaheap\", \"options\": {\"Размер кучи\": 2}}]}", 1,
         "The set file has the wrong shape: entry 1: the option \"Размер кучи\" has no text value", true},
        {"nothing-installable", "{\"patches\": [{\"id\": \"no.such.patch\"}]}", 5,
         "Nothing in the set can be installed on this firmware; nothing was written.", false},
        {"missing-file", nullptr, 1, "File not found", true},
        {"number-out-of-range", "{\"patches\": [{\"id\": \"tsl.javaheap\", \"options\": {\"Размер кучи\": 1e400}}]}", 1,
         "The set file has a number out of range", true},
        {"folder", "", 1, "The set file is a folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto set = m_dir / (std::string(c.Name) + ".json");
        // The null test must come before the dereference; a null text falls through both branches.
        if (c.Text && *c.Text == '\0')
            std::filesystem::create_directory(set);
        else if (c.Text)
            test::WriteFile(set, c.Text);
        const auto result = Run({"set-apply", firmware, set.string()});
        EXPECT_EQ(result.ExitCode, c.Exit);
        // With the file name in front, the missing file case has to start with the path of
        // missing-file.json, then a colon, a space and "File not found".
        const std::string start = (c.NamesSet ? set.string() + ": " : std::string()) + c.Err;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix and ignores the rest, such as the JSON parser's own wording.
        EXPECT_EQ(result.Err.rfind(start, 0), 0u) << result.Err;
        // All cases share one firmware, so a case that wrote to it would make the later ones fail
        // too.
        EXPECT_EQ(test::ReadFile(firmware), shipped);
    }
}

// An unknown option value is reported and the rest of the entry applied; the run exits 5.
TEST_F(PatchSetCliTest, UnknownOptionsAreReportedAndSkipped) {
    const std::string firmware = Copy("demo.cla");
    const auto set = m_dir / "set.json";
    // The first id is in capitals to show that ids match regardless of case. Both of its options
    // are unusable, yet the patch itself must still be installed.
    test::WriteFile(set, R"({"patches": [{"id": "TSL.JAVAHEAP", "options": {"Размер кучи": "3 МБ", "Цвет": "красный"}},
                                         {"id": "tsl.loudspeaker", "options": {"Усиление": "7f"}}]})");
    const auto result = Run({"set-apply", firmware, set.string()});
    EXPECT_EQ(result.ExitCode, 5);
    // The whole output is compared, so the order counts: skipped options come before the installs,
    // and the installs follow the set, 17 before 11, not the patch numbers. Messages about skipped
    // options repeat the id as the set spells it.
    EXPECT_EQ(result.Out, "skipped: TSL.JAVAHEAP: the option \"Размер кучи\" has no value \"3 МБ\"\n"
                          "skipped: TSL.JAVAHEAP: the patch has no option \"Цвет\"\n"
                          "installed: [17] Больше памяти для Java\n"
                          "installed: [11] Громкий динамик\n");
    // A value given by its bytes (as set-export writes one no name matches) is chosen by them.
    EXPECT_EQ(Options(firmware, "tsl.loudspeaker")[0]["value"], "Максимум");
}

}  // namespace
}  // namespace tessolan
