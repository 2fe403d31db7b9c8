// history and restore, and History=0 read from the settings file beside the program folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "cli/operations_fixture.h"

namespace tessolan::test {
namespace {

class HistoryCliTest : public OperationsCliTest {};

TEST_F(HistoryCliTest, ListsTheWritesAndRestoresAnEarlierState) {
    const std::string original = Bytes();
    ASSERT_EQ(Run({"install", "beta"}).ExitCode, 0);
    ASSERT_EQ(Run({"options", "opts", "--set", "Switch=\xD0\x94\xD0\xB0"}).ExitCode, 0);  // "Да"
    const std::string afterOptions = Bytes();
    ASSERT_EQ(Run({"remove", "beta"}).ExitCode, 0);

    const CliResult listed = Run({"history"});
    EXPECT_EQ(listed.ExitCode, 0);
    EXPECT_NE(listed.Out.find("1  "), std::string::npos);
    EXPECT_NE(listed.Out.find("  install  beta 1 (installed)  (1 bytes)"), std::string::npos) << listed.Out;
    EXPECT_NE(listed.Out.find("  remove  beta 1 (removed)"), std::string::npos) << listed.Out;

    const nlohmann::json json = nlohmann::json::parse(Run({"history", "--json"}).Out);
    EXPECT_EQ(json["firmware"], "FW1");
    EXPECT_EQ(json["consistent"], true);
    ASSERT_EQ(json["entries"].size(), 3u);
    EXPECT_EQ(json["entries"][1]["action"], "options");
    EXPECT_EQ(json["entries"][1]["bytes"], 2);
    EXPECT_EQ(json["entries"][1]["patches"][0]["id"], "opts");
    EXPECT_EQ(json["entries"][2]["patches"][0]["change"], "removed");
    EXPECT_EQ(json["entries"][2]["number"], 3);
    EXPECT_EQ(json["entries"][2]["time"].get<std::string>().size(), 20u);

    const CliResult dry = Run({"restore", "--to", "2", "--dry-run", "--json"});
    EXPECT_EQ(dry.ExitCode, 0);
    const nlohmann::json plan = nlohmann::json::parse(dry.Out);
    ASSERT_EQ(plan["ranges"].size(), 1u);
    EXPECT_EQ(plan["ranges"][0]["offset"], 0x50);
    EXPECT_EQ(plan["ranges"][0]["restored"], "11");
    EXPECT_EQ(Run({"restore", "--to", "9"}).ExitCode, 2);

    std::filesystem::remove_all(m_dir / "app" / "Patches");
    EXPECT_EQ(Run({"restore", "--to", "2"}).ExitCode, 0);
    EXPECT_EQ(Bytes(), afterOptions);
    EXPECT_EQ(Run({"restore", "--to", "0"}).ExitCode, 0);
    EXPECT_EQ(Bytes(), original);
}

TEST_F(HistoryCliTest, AChangeOutsideIsNotRestoredOverUnlessForced) {
    ASSERT_EQ(Run({"install", "beta"}).ExitCode, 0);
    std::string changed = Bytes();
    changed[0x50] = 0x66;
    WriteFile(Firmware(), changed);

    const CliResult listed = Run({"history"});
    EXPECT_NE(listed.Out.find("Not consistent: at 0x50"), std::string::npos) << listed.Out;
    EXPECT_EQ(nlohmann::json::parse(Run({"history", "--json"}).Out)["consistent"], false);
    const CliResult refused = Run({"restore", "--to", "0"});
    EXPECT_EQ(refused.ExitCode, 5);
    EXPECT_EQ(Bytes(), changed);
    EXPECT_EQ(Run({"restore", "--to", "0", "--force"}).ExitCode, 0);
    EXPECT_EQ(Bytes()[0x50], 0x50);

    // Changed outside back to what a restore would write: forced, it says only that nothing was
    // to be written.
    ASSERT_EQ(Run({"install", "beta"}).ExitCode, 0);
    changed = Bytes();
    changed[0x50] = 0x50;
    WriteFile(Firmware(), changed);
    const CliResult nothing = Run({"restore", "--to", "3", "--force"});
    EXPECT_EQ(nothing.ExitCode, 0);
    EXPECT_NE(nothing.Out.find("nothing was written"), std::string::npos) << nothing.Out;
    EXPECT_EQ(nothing.Err.find("Restored over"), std::string::npos) << nothing.Err;
}

// A dry run answers as the write would: a firmware with two names is refused by both.
TEST_F(HistoryCliTest, ADryRunRefusesWhatTheWriteRefuses) {
    ASSERT_EQ(Run({"install", "beta"}).ExitCode, 0);
    std::filesystem::create_hard_link(Firmware(), m_dir / "second.cla");
    const CliResult dry = Run({"restore", "--to", "0", "--dry-run"});
    const CliResult real = Run({"restore", "--to", "0"});
    EXPECT_EQ(dry.ExitCode, 1);
    EXPECT_EQ(real.ExitCode, 1);
    EXPECT_EQ(dry.Err, real.Err);
    EXPECT_NE(real.Err.find("hard links"), std::string::npos) << real.Err;
}

TEST_F(HistoryCliTest, HistoryOffInTheSettingsFileWritesNoRecord) {
    WriteFile(m_dir / "app" / "Tessolan.ini", "[Settings]\r\nHistory=0\r\n");
    ASSERT_EQ(Run({"install", "beta"}).ExitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(Firmware().string() + "-history"));
    const CliResult listed = Run({"history"});
    EXPECT_EQ(listed.ExitCode, 0);
    EXPECT_NE(listed.Err.find("History is off"), std::string::npos);
    EXPECT_EQ(Run({"restore", "--to", "0"}).ExitCode, 1);
}

// Only a decimal record number is one: an unset variable in a script, a sign or a stray letter is
// a usage error, and nothing is written.
TEST_F(HistoryCliTest, OnlyADecimalRecordNumberIsTaken) {
    ASSERT_EQ(Run({"install", "beta"}).ExitCode, 0);
    const std::string installed = Bytes();
    for (const char* to : {"", "-1", "1x", "+1", " 1", "0x1", "99999999999999999999"}) {
        SCOPED_TRACE(to);
        const CliResult result = Run({"restore", "--to", to});
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_NE(result.Err.find("is not a record number"), std::string::npos) << result.Err;
        EXPECT_EQ(Bytes(), installed);
    }
    const CliResult beyond = Run({"restore", "--to", "2"});
    EXPECT_EQ(beyond.ExitCode, 2);
    EXPECT_NE(beyond.Err.find("the last is 1"), std::string::npos) << beyond.Err;
}

// A restore that has nothing to restore from says so and fails; a dry run renames nothing.
TEST_F(HistoryCliTest, ARestoreWithoutAUsableHistoryFails) {
    ASSERT_EQ(Run({"install", "beta"}).ExitCode, 0);
    const std::filesystem::path history = Firmware().string() + "-history";
    std::string damaged = ReadFile(history);
    damaged.back() = static_cast<char>(damaged.back() ^ 1);  // the last record's checksum
    WriteFile(history, damaged);
    const CliResult dry = Run({"restore", "--to", "0", "--dry-run"});
    EXPECT_EQ(dry.ExitCode, 1);
    EXPECT_NE(dry.Err.find("no history to restore from"), std::string::npos) << dry.Err;
    EXPECT_EQ(ReadFile(history), damaged);
    EXPECT_FALSE(std::filesystem::exists(history.string() + ".kept"));
    const CliResult real = Run({"restore", "--to", "0"});
    EXPECT_EQ(real.ExitCode, 1);
    EXPECT_TRUE(std::filesystem::exists(history.string() + ".kept"));
    EXPECT_EQ(Bytes()[0x50], 0x11);  // still installed
    std::filesystem::remove(history);
    const CliResult missing = Run({"restore", "--to", "0"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("no history to restore from"), std::string::npos) << missing.Err;
}

// A history that has no room for the write's record stops the write before its first byte, and
// says how to go on; reading commands are not troubled by it.
TEST_F(HistoryCliTest, AHistoryThatCannotBeWrittenStopsTheWriteBeforeItBegins) {
    constexpr long kLimit = 1000;  // below any record's bound, above the journal of one byte
    const std::string original = Bytes();
    const CliResult refused = Run({"install", "beta"}, kLimit);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("Nothing was written to the firmware"), std::string::npos) << refused.Err;
    EXPECT_NE(refused.Err.find("History=0"), std::string::npos) << refused.Err;
    EXPECT_EQ(Bytes(), original);
    EXPECT_FALSE(std::filesystem::exists(Firmware().string() + "-journal"));
    for (const char* command : {"identify", "list", "history"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Run({command}, kLimit).ExitCode, 0);
    }
}

// History= takes the usual spellings of a switch; anything else is told and leaves it on.
TEST_F(HistoryCliTest, TheHistorySwitchTakesTheUsualSpellings) {
    const std::filesystem::path history = Firmware().string() + "-history";
    struct Case {
        const char* Value;
        bool On;
        bool Told;
    } cases[] = {{"0", false, false},   {"false", false, false}, {"No", false, false}, {"OFF", false, false},
                 {"1", true, false},    {"TRUE", true, false},   {"yes", true, false}, {"On", true, false},
                 {"maybe", true, true}, {"2", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        std::filesystem::remove(history);
        WriteFile(m_dir / "app" / "Tessolan.ini", std::string("[Settings]\r\nHistory=") + c.Value + "\r\n");
        const CliResult result = Run({"install", "beta"});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(std::filesystem::exists(history), c.On);
        EXPECT_EQ(result.Err.find(std::string("History=") + c.Value + " is not a switch") != std::string::npos, c.Told)
            << result.Err;
        ASSERT_EQ(Run({"remove", "beta"}).ExitCode, 0);
    }
}

}  // namespace
}  // namespace tessolan::test
