/*
 * Runs the command-line program's identify command on small firmware files and checks the exit
 * code with the printed text. A match gives 0 and the identification, no match gives 3, and a
 * definition that cannot be opened gives 1. The first two tests write their own .rxt definitions
 * into a program folder's FW subfolder; the last relies on the build's demo data.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

using test::RunCli;
using test::TempDir;
using test::WriteFile;

TEST(IdentifyCommand, RecognisedUnrecognisedAndFailed) {
    TempDir dir;
    std::string bytes(0x40, '\0');
    bytes.replace(0x10, 3, "ABC");
    WriteFile(dir / "fw.cla", bytes);
    WriteFile(dir / "other.cla", std::string(0x40, '\0'));
    // idofs is read as hexadecimal: 10 means offset 0x10, where ABC was put. At decimal 10 the
    // file holds zeros.
    WriteFile(dir / "app" / "FW" / "phone.rxt", "<x id=\"ABC\" idofs=\"10\" size=\"3\"/>\r\n");
    const std::string app = (dir / "app").string();

    auto ok = RunCli({"identify", (dir / "fw.cla").string(), "--app-dir", app});
    EXPECT_EQ(ok.ExitCode, 0);
    EXPECT_EQ(ok.Out, "ABC\n");

    auto unknown = RunCli({"identify", (dir / "other.cla").string(), "--app-dir", app});
    EXPECT_EQ(unknown.ExitCode, 3);
    EXPECT_EQ(unknown.Err, "This firmware version is not supported.\n");

    // A folder cannot be opened as a definition file. The same firmware matched phone.rxt above,
    // so this one bad entry fails the whole run.
    std::filesystem::create_directories(dir / "app" / "FW" / "a.rxt");
    auto failed = RunCli({"identify", (dir / "fw.cla").string(), "--app-dir", app});
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_EQ(failed.Err, (dir / "app" / "FW" / "a.rxt").string() + ": Cannot open file\n");
}

// The program folder without --app-dir: the one TESSOLAN_DATA_DIR names (the installed package's
// launcher sets it), else the executable's; --app-dir still wins over both.
TEST(IdentifyCommand, ProgramFolderFromTheEnvironment) {
    TempDir dir;
    std::string bytes(0x40, '\0');
    bytes.replace(0x10, 3, "ABC");
    WriteFile(dir / "fw.cla", bytes);
    WriteFile(dir / "data" / "FW" / "phone.rxt", "<x id=\"ABC\" idofs=\"10\" size=\"3\"/>\r\n");
    // This definition does not fit the firmware, so exit code 3 below shows that --app-dir won;
    // the variable's folder gives 0.
    WriteFile(dir / "other" / "FW" / "phone.rxt", "<x id=\"XYZ\" idofs=\"10\" size=\"3\"/>\r\n");
    const std::string firmware = (dir / "fw.cla").string();
    // The destructor clears the variable however the test ends, so it does not reach later tests
    // in this process.
    struct DataDirVariable {
        explicit DataDirVariable(const std::string& value) { ::setenv("TESSOLAN_DATA_DIR", value.c_str(), 1); }
        ~DataDirVariable() { ::unsetenv("TESSOLAN_DATA_DIR"); }
    } variable((dir / "data").string());

    auto named = RunCli({"identify", firmware});
    EXPECT_EQ(named.ExitCode, 0);
    EXPECT_EQ(named.Out, "ABC\n");

    auto option = RunCli({"identify", firmware, "--app-dir", (dir / "other").string()});
    EXPECT_EQ(option.ExitCode, 3);
}

}  // namespace
}  // namespace tessolan

namespace tessolan {
namespace {

// The demo data the build puts beside the program: its firmware is recognised, a copy without the
// identification text is not.
TEST(IdentifyCommand, DemoFirmware) {
    const std::filesystem::path bin = std::filesystem::path(TESSOLAN_CLI).parent_path();
    ASSERT_TRUE(std::filesystem::exists(bin / "demo" / "demo.cla"));
    auto demo = test::RunCli({"identify", (bin / "demo" / "demo.cla").string()});
    EXPECT_EQ(demo.ExitCode, 0);
    EXPECT_EQ(demo.Out, "TSL-DEMO-01\n");

    test::TempDir dir;
    std::string bytes = test::ReadFile(bin / "demo" / "demo.cla");
    // TSL-DEMO-01 becomes XXX-DEMO-01: the length stays the same, so only the text can make the
    // result differ.
    bytes.replace(bytes.find("TSL-DEMO-01"), 3, "XXX");
    test::WriteFile(dir / "other.cla", bytes);
    auto other = test::RunCli({"identify", (dir / "other.cla").string()});
    EXPECT_EQ(other.ExitCode, 3);
    EXPECT_EQ(other.Out, "");
}

}  // namespace
}  // namespace tessolan
