/*
 * Checks the parse command from outside: each test starts the built program through the shell and
 * looks at its exit code and, in most cases, its stdout. RunCli starts the process and collects
 * both, and Quote makes a path fit for the command line it is given. The exit codes tell the
 * outcomes apart: 0 for a parsed file, 4 for one that fails while being parsed, 1 for a missing
 * one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "support/test_support.h"
#include "text/path_text.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace tessolan {
namespace {

struct CliResult {
    // Stays -1 when the shell could not be started, so it matches none of the expected codes.
    int ExitCode = -1;
    std::string Out;
};

// Runs tessolan-cli with the arguments (already quoted for the shell); stdout only.
CliResult RunCli(const std::string& arguments) {
    CliResult result;
#ifdef _WIN32
    // cmd.exe strips the outer quotes of the whole line.
    const std::string command = std::string("\"\"") + TESSOLAN_CLI + "\" " + arguments + " 2>NUL\"";
    // Binary mode keeps the C runtime from translating line ends in what the program printed.
    FILE* pipe = _popen(command.c_str(), "rb");
#else
    const std::string command = std::string("\"") + TESSOLAN_CLI + "\" " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Out.append(buffer, n);
#ifdef _WIN32
    result.ExitCode = _pclose(pipe);
#else
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself; a process ended by a signal has no
    // exit code and counts as -1.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return result;
}

#ifdef _WIN32
std::string Quote(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}
#else
std::string Quote(const std::filesystem::path& path) {
    // Single quotes keep the shell from expanding anything in the path, but the path itself must
    // not contain one.
    return "'" + path.string() + "'";
}
#endif

const std::filesystem::path kData = std::filesystem::path(TESSOLAN_TEST_DATA) / "patchdef";

TEST(ParseCommand, IllustrativeFileAsJson) {
    const std::filesystem::path file = kData / "illustrative/big_clock.smp";
    const CliResult result = RunCli("parse --json " + Quote(file));
    ASSERT_EQ(result.ExitCode, 0);
    nlohmann::json expected = nlohmann::json::parse(test::ReadFile(kData / "big_clock.expected.json"));
    // The full path depends on where the test data lie, so it is filled in here. Comparing parsed
    // values makes spacing and key order irrelevant.
    expected["FileName"] = file.string();
    EXPECT_EQ(nlohmann::json::parse(result.Out), expected);
}

TEST(ParseCommand, FailureShowsRecordSoFarAndExits4) {
    test::TempDir dir;
    test::WriteFile(dir / "p.smp",
                    test::Cp("<info title=\"Часы\">\n<patchdata firmware=\"F\">\n<nord offset=\"12ab\"/>\n"));
    const CliResult json = RunCli("parse --json " + Quote(dir / "p.smp"));
    EXPECT_EQ(json.ExitCode, 4);
    const nlohmann::json out = nlohmann::json::parse(json.Out);
    EXPECT_EQ(out["error"], "'12ab' is not a valid integer value");
    EXPECT_EQ(out["Title"], "Часы");
    // The only change in the file is the one with the bad offset, so a size of 1 means it joined
    // the record before its offset was refused.
    EXPECT_EQ(out["Data"][0]["Changes"].size(), 1u);

    const CliResult text = RunCli("parse " + Quote(dir / "p.smp"));
    EXPECT_EQ(text.ExitCode, 4);
    EXPECT_NE(text.Out.find("Title: Часы"), std::string::npos);
}

// FileName is a path as the file system names it, not a Windows-1251 text: it is printed as it is.
TEST(ParseCommand, FileNameOutsideAsciiIsPrintedUnchanged) {
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / std::filesystem::path(u8"\u0427\u0430\u0441\u044B") /
                                       "p.smp";  // "Часы"
    // The info element is never closed and has no patch data, yet the file must still parse with
    // exit 0.
    test::WriteFile(file, "<info title=\"T\">\n");
    const std::string name = PathText(file);

    const CliResult json = RunCli("parse --json " + Quote(file));
    ASSERT_EQ(json.ExitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(json.Out)["FileName"], name);

    const CliResult text = RunCli("parse " + Quote(file));
    EXPECT_NE(text.Out.find("FileName: " + name + "\n"), std::string::npos);
}

TEST(ParseCommand, MissingFile) {
    test::TempDir dir;
    EXPECT_EQ(RunCli("parse " + Quote(dir / "none.smp")).ExitCode, 1);
}

}  // namespace
}  // namespace tessolan
