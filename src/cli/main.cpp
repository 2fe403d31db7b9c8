#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "cli_commands.h"

namespace {

std::filesystem::path ExecutableDir(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessolan::cli;
    Context ctx;
    ctx.ExeDir = ExecutableDir(argv[0]);

    CLI::App app{"Tessolan command-line companion: recognise firmware, read patch files, install and remove patches."};
    app.require_subcommand(1);
    RegisterIdentify(app, ctx);
    RegisterParse(app, ctx);
    RegisterCatalogueCommands(app, ctx);
    RegisterOperationCommands(app, ctx);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }
    return ctx.ExitCode;
}
