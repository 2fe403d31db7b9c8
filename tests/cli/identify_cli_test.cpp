#include <gtest/gtest.h>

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
    WriteFile(dir / "app" / "FW" / "phone.rxt", "<x id=\"ABC\" idofs=\"10\" size=\"3\"/>\r\n");
    const std::string app = (dir / "app").string();

    auto ok = RunCli({"identify", (dir / "fw.cla").string(), "--app-dir", app});
    EXPECT_EQ(ok.ExitCode, 0);
    EXPECT_EQ(ok.Out, "ABC\n");

    auto unknown = RunCli({"identify", (dir / "other.cla").string(), "--app-dir", app});
    EXPECT_EQ(unknown.ExitCode, 3);
    EXPECT_EQ(unknown.Err, "Данная версия прошивки не поддерживается.\n");

    std::filesystem::create_directories(dir / "app" / "FW" / "a.rxt");
    auto failed = RunCli({"identify", (dir / "fw.cla").string(), "--app-dir", app});
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_EQ(failed.Err, "Cannot open file " + (dir / "app" / "FW" / "a.rxt").string() + "\n");
}

}  // namespace
}  // namespace tessolan
