#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessolan::test {

struct CliResult {
    int ExitCode = -1;
    std::string Out;  // stdout
    std::string Err;  // stderr
};

// Runs the built tessolan-cli with the arguments (no shell involved) and collects its output.
// A fileSizeLimit of 0 or more limits the size of the files it writes (RLIMIT_FSIZE). With stdoutTo,
// stdout goes to that file instead (Out stays empty). It runs with LANG=lang and neither LC_ALL nor
// LC_MESSAGES, so that its language is the test's, not the machine's.
CliResult RunCli(const std::vector<std::string>& args, long fileSizeLimit = -1,
                 const std::filesystem::path& stdoutTo = {}, const char* lang = "C.UTF-8");

}  // namespace tessolan::test
