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
    EXPECT_NE(listed.Out.find("  install  beta 1  (1 bytes)"), std::string::npos) << listed.Out;
    EXPECT_NE(listed.Out.find("  remove  beta 1"), std::string::npos) << listed.Out;

    const nlohmann::json json = nlohmann::json::parse(Run({"history", "--json"}).Out);
    EXPECT_EQ(json["firmware"], "FW1");
    EXPECT_EQ(json["consistent"], true);
    ASSERT_EQ(json["entries"].size(), 3u);
    EXPECT_EQ(json["entries"][1]["action"], "options");
    EXPECT_EQ(json["entries"][1]["bytes"], 2);
    EXPECT_EQ(json["entries"][1]["patches"][0]["id"], "opts");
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

}  // namespace
}  // namespace tessolan::test
