#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "cli_commands.h"

namespace {

std::filesystem::path ExecutableDir(const char* argv0) {
    std::error_code ec;
#ifdef _WIN32
    // The wide module name keeps every character of the folder, whatever the ANSI code page.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            name.clear();
            break;
        }
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    std::filesystem::path self(name);
#else
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
#endif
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
