#include <CLI/CLI.hpp>

#include "cli_commands.h"

namespace tessolan::cli {

void RegisterOperationCommands(CLI::App& /*app*/, Context& /*ctx*/) {}

}  // namespace tessolan::cli
