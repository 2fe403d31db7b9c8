/*
 * Runs the tree, list, parse and identify commands of the command-line program and checks exit
 * code, stdout and stderr. The fixture writes a firmware file into a temporary folder, and the
 * tests pass it to RunCli with the program folder kApp. Tests that need a damaged program folder
 * copy kApp into the temporary folder first and change only the copy, so the shared test data stay
 * as they are.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::TempDir;
using test::WriteFile;

const fs::path kApp = fs::path(TESSOLAN_TEST_DATA) / "catalogue" / "tree_shape";

// 256 bytes, byte i at offset i, carrying the id "FW1" at 0x10 that the fixture's FW/ recognises.
class CatalogueCommands : public ::testing::Test {
protected:
    CatalogueCommands() {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        bytes.replace(0x10, 3, "FW1");
        WriteFile(m_firmware, bytes);
    }
    // Must stay declared before m_firmware: members are initialised in order of declaration, and
    // the firmware path is built from this one. The constructor body then runs with both ready.
    TempDir m_dir;
    fs::path m_firmware = m_dir / "fw.cla";
};

TEST_F(CatalogueCommands, TreeJsonHasTheShapeOfGroupsPatchesIconSetsOptionsAndTheObsoleteBranch) {
    const auto result = RunCli({"tree", m_firmware.string(), "--json", "--app-dir", kApp.string()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // Builds one node with all six keys. An empty children vector becomes an empty array, so a
    // leaf is expected to carry "children": [] rather than to lack the key.
    auto node = [](const char* text, int index, const std::vector<nlohmann::json>& children = {},
                   bool hasOptions = false, int iconNo = 0, int owner = 0) {
        return nlohmann::json{{"text", text},     {"PatchIndex", index},      {"OwnerPatch", owner},
                              {"IconNo", iconNo}, {"HasOptions", hasOptions}, {"children", nlohmann::json(children)}};
    };
    // PatchIndex is a patch number or negative: -1 for a group, -2 for an entry below a patch, -3
    // for its options node. Only the -3 nodes set OwnerPatch, so the one under patch 1 carries 1;
    // elsewhere the default 0 is expected, although 0 is also a patch number.
    const nlohmann::json expected = node(
        "FW1", -1,
        {node("Display", -1,
              {node("Clock", 1,
                    {node("Digits", -2, {}, false, 0), node("Small digits", -2, {}, false, 1),
                     node("Опции патча", -3, {}, false, 0, 1)},
                    true),
               node("Font", 2)}),
         node("Меню", -1,
              {node("Legacy", 4), node("Menu colours", 5, {node("Опции патча", -3, {}, false, 0, 5)}, true)}),
         node("Устаревшие патчи", -1,
              {node("Display", -1, {node("Clock", 0, {node("Digits", -2, {}, false, 0)})}),
               node("Legacy", -1, {node("Legacy", 3)})})});
    EXPECT_EQ(nlohmann::json::parse(result.Out), expected);
}

TEST_F(CatalogueCommands, TreeAndListAsText) {
    const auto tree = RunCli({"tree", m_firmware.string(), "--app-dir", kApp.string()});
    EXPECT_EQ(tree.ExitCode, 0) << tree.Err;
    EXPECT_EQ(tree.Out, "FW1\n  Display\n    Clock\n      Digits\n      Small digits\n      Опции патча\n    Font\n"
                        "  Меню\n    Legacy\n    Menu colours\n      Опции патча\n"
                        "  Устаревшие патчи\n    Display\n      Clock\n        Digits\n    Legacy\n      Legacy\n");

    const auto list = RunCli({"list", m_firmware.string(), "--app-dir", kApp.string()});
    EXPECT_EQ(list.ExitCode, 0) << list.Err;
    // The second column is installed and the third obsolete: patch 2 has yes and no, patch 0 no
    // and yes. Unlike in the tree, obsolete patches keep their place by index.
    EXPECT_EQ(list.Out, "0\tno\tyes\tDisplay\tClock\t1.0\n"
                        "1\tno\tno\tDisplay\tClock\t1.1\n"
                        "2\tyes\tno\tDisplay\tFont\t2\n"
                        "3\tno\tyes\tLegacy\tLegacy\t0.9\n"
                        "4\tno\tno\tМеню\tLegacy\t2\n"
                        "5\tno\tno\tМеню\tMenu colours\t1\n");
}

TEST_F(CatalogueCommands, ListJsonCarriesRecordsWithCurrentIndexAndObsolete) {
    const auto result = RunCli({"list", m_firmware.string(), "--json", "--app-dir", kApp.string()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const auto out = nlohmann::json::parse(result.Out);
    EXPECT_EQ(out["firmware"], m_firmware.string());
    EXPECT_EQ(out["version"], "FW1");
    // On a const value, [] past the end of an array is undefined, so the size is asserted before
    // elements 0, 2 and 5 are read.
    ASSERT_EQ(out["patches"].size(), 6u);
    const auto& font = out["patches"][2];
    EXPECT_EQ(font["index"], 2);
    EXPECT_EQ(font["obsolete"], false);
    EXPECT_EQ(font["Title"], "Font");
    EXPECT_EQ(font["Installed"], true);
    // Byte i sits at offset i, so the pair 30 31 occurs in the firmware only at 0x30, and the 70
    // below only at 0x70: the values show which place was read.
    EXPECT_EQ(font["Data"][0]["Changes"][0]["Current"], "3031");
    EXPECT_EQ(out["patches"][0]["obsolete"], true);
    EXPECT_EQ(out["patches"][5]["Data"][0]["Options"][0]["Current"], "70");
}

TEST_F(CatalogueCommands, UnrecognisedFirmwareAndBuildFailure) {
    WriteFile(m_dir / "other.cla", std::string(256, '\0'));
    const auto unknown = RunCli({"tree", (m_dir / "other.cla").string(), "--app-dir", kApp.string()});
    EXPECT_EQ(unknown.ExitCode, 3);
    EXPECT_EQ(unknown.Err, "This firmware version is not supported.\n");
    EXPECT_EQ(unknown.Out, "");

    const fs::path app = m_dir / "app";
    fs::copy(kApp, app, fs::copy_options::recursive);
    const fs::path bad = app / "Patches" / "Display" / "far.smp";
    // The change covers two bytes, 0xFF and 0x100, while the last byte of the firmware is at 0xFF,
    // so reading its current bytes runs one past the end.
    WriteFile(bad, "<info title=\"Far\">\r\n<patchdata firmware=\"FW1\">\r\n<nord offset=\"0xFF\" to=\"0000\"/>\r\n");
    const auto failed = RunCli({"list", m_firmware.string(), "--app-dir", app.string()});
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_EQ(failed.Err, bad.string() + ": Read beyond end of file\n");
    EXPECT_EQ(failed.Out, "");
}

// A FIFO in the program folder would block every command in its open, with the firmware held; it
// is a file that cannot be read, each command fails at once, and the next finds the firmware free.
TEST_F(CatalogueCommands, AFifoInTheProgramFolderFailsCommandsAtOnce) {
    const fs::path app = m_dir / "app";
    fs::copy(kApp, app, fs::copy_options::recursive);
    if (!test::MakeFifo(app / "Patches" / "Menu" / "menu2.smp")) GTEST_SKIP() << "no FIFOs here";
    const auto list = RunCli({"list", m_firmware.string(), "--app-dir", app.string()});
    EXPECT_EQ(list.ExitCode, 1);
    EXPECT_EQ(list.Err, (app / "Patches" / "Menu" / "menu2.smp").string() + ": File access denied\n");
    // Given the file directly, parse reports the same reason as list but exits with 4 instead of
    // 1.
    const auto parse = RunCli({"parse", (app / "Patches" / "Menu" / "menu2.smp").string()});
    EXPECT_EQ(parse.ExitCode, 4);
    EXPECT_EQ(parse.Err, (app / "Patches" / "Menu" / "menu2.smp").string() + ": File access denied\n");
    fs::remove(app / "Patches" / "Menu" / "menu2.smp");

    ASSERT_TRUE(test::MakeFifo(app / "FW" / "a.rxt"));
    const auto identify = RunCli({"identify", m_firmware.string(), "--app-dir", app.string()});
    EXPECT_EQ(identify.ExitCode, 1);
    EXPECT_EQ(identify.Err, (app / "FW" / "a.rxt").string() + ": Cannot open file\n");
    fs::remove(app / "FW" / "a.rxt");

    EXPECT_EQ(RunCli({"list", m_firmware.string(), "--app-dir", app.string()}).ExitCode, 0);
}

}  // namespace
}  // namespace tessolan
