#include <CLI/CLI.hpp>

#include "cli_commands.h"

namespace tessolan::cli {

void RegisterCatalogueCommands(CLI::App& /*app*/, Context& /*ctx*/) {}

}  // namespace tessolan::cli
