#pragma once

#include <string>
#include <vector>

namespace tessolan::test {

struct CliResult {
    int ExitCode = -1;
    std::string Out;  // stdout
    std::string Err;  // stderr
};

// Runs the built tessolan-cli with the arguments (no shell involved) and collects its output.
CliResult RunCli(const std::vector<std::string>& args);

}  // namespace tessolan::test
