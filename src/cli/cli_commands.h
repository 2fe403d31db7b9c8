#pragma once

#include "cli_context.h"

namespace tessolan::cli {

// Each registers its subcommands on app; the callbacks set ctx.ExitCode.
void RegisterIdentify(CLI::App& app, Context& ctx);
void RegisterParse(CLI::App& app, Context& ctx);
void RegisterCatalogueCommands(CLI::App& app, Context& ctx);  // list, tree
void RegisterApplyCommands(CLI::App& app, Context& ctx);      // install, remove
void RegisterOptions(CLI::App& app, Context& ctx);
void RegisterCheck(CLI::App& app, Context& ctx);
void RegisterConflicts(CLI::App& app, Context& ctx);
void RegisterLint(CLI::App& app, Context& ctx);
void RegisterPatchSets(CLI::App& app, Context& ctx);  // set-export, set-apply
void RegisterHistory(CLI::App& app, Context& ctx);    // history, restore

}  // namespace tessolan::cli
