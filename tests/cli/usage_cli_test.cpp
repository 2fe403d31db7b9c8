#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

// A wrong command line is the parser's to report: exit 2, its message, nothing on stdout.
TEST(UsageCli, WrongCommandLinesExitTwoWithTheParsersMessage) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        const char* Err;
    };
    const Case cases[] = {
        {"missing-argument", {"install"}, "FIRMWARE is required\nRun with --help for more information.\n"},
        {"missing-patch", {"check", "fw.cla"}, "PATCH is required\nRun with --help for more information.\n"},
        {"unknown-option",
         {"list", "--bogus", "fw.cla"},
         "The following argument was not expected: --bogus\nRun with --help for more information.\n"},
        {"unknown-command", {"frobnicate"}, "A subcommand is required\nRun with --help for more information.\n"},
        {"json-without-dry-run",
         {"install", "--json", "fw.cla", "x"},
         "--json requires --dry-run\nRun with --help for more information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const test::CliResult result = test::RunCli(c.Args);
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Err, c.Err);
        EXPECT_EQ(result.Out, "");
    }
}

// --version prints the project's version, as git and jq print theirs; no command is needed.
TEST(UsageCli, VersionPrintsTheProjectVersion) {
    const test::CliResult result = test::RunCli({"--version"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "tessolan-cli " TESSOLAN_VERSION "\n");
    EXPECT_EQ(result.Err, "");
}

// --app-dir is taken before the command as well as after it, wherever among its arguments.
TEST(UsageCli, AppDirBeforeOrAfterTheCommand) {
    test::TempDir dir;
    std::string bytes(0x40, '\0');
    bytes.replace(0x10, 3, "ABC");
    test::WriteFile(dir / "fw.cla", bytes);
    test::WriteFile(dir / "app" / "FW" / "phone.rxt", "<x id=\"ABC\" idofs=\"10\" size=\"3\"/>\r\n");
    const std::string app = (dir / "app").string();
    const std::string firmware = (dir / "fw.cla").string();
    const std::vector<std::string> orders[] = {
        {"--app-dir", app, "identify", firmware},
        {"identify", "--app-dir", app, firmware},
        {"identify", firmware, "--app-dir", app},
    };
    for (const auto& args : orders) {
        SCOPED_TRACE(args.front());
        const test::CliResult result = test::RunCli(args);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(result.Out, "ABC\n");
    }
}

// Output that never arrived is a failure, as jq reports it: the help, a line, and output long
// enough to be flushed while the command still runs.
TEST(UsageCli, AFailedWriteOfTheOutputExitsOne) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const std::string demo = (std::filesystem::path(TESSOLAN_CLI).parent_path() / "demo" / "demo.cla").string();
    const std::vector<std::string> commands[] = {{"--help"}, {"identify", demo}, {"list", "--json", demo}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        const test::CliResult result = test::RunCli(args, -1, "/dev/full");
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Err, "tessolan-cli: writing output failed: No space left on device\n");
    }
}

#ifdef TESSOLAN_USES_JEMALLOC
// The allocator's settings are the program's own symbol; unless the library can find it, it falls
// back to its defaults without a word, and the build loses its huge pages.
TEST(UsageCli, AllocatorTakesTheProgramsSettings) {
    ::setenv("MALLOC_CONF", "confirm_conf:true", 1);
    const test::CliResult result = test::RunCli({"--help"});
    ::unsetenv("MALLOC_CONF");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Err.find("global variable malloc_conf): \"narenas:1,thp:always\""), std::string::npos)
        << result.Err;
}
#endif

}  // namespace
}  // namespace tessolan
