#include <gtest/gtest.h>

#include "cli/cli_runner.h"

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
        {"unknown-option", {"list", "--bogus", "fw.cla"},
         "The following argument was not expected: --bogus\nRun with --help for more information.\n"},
        {"unknown-command", {"frobnicate"}, "A subcommand is required\nRun with --help for more information.\n"},
        {"json-without-dry-run", {"install", "--json", "fw.cla", "x"},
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

}  // namespace
}  // namespace tessolan
