#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

#include "checked_stdout.h"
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

// The program folder when --app-dir names none: the folder TESSOLAN_DATA_DIR names (the installed
// package's launcher sets it to the user's data folder), else the executable's own.
std::filesystem::path DefaultAppDir(const char* argv0) {
#ifdef _WIN32
    const wchar_t* named = ::_wgetenv(L"TESSOLAN_DATA_DIR");
#else
    const char* named = std::getenv("TESSOLAN_DATA_DIR");
#endif
    if (named == nullptr || *named == 0) return ExecutableDir(argv0);
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(std::filesystem::path(named), ec);
    return ec ? std::filesystem::path(named) : dir;
}

// The settings folder the window uses when it is not the program folder: TESSOLAN_CONFIG_DIR.
std::filesystem::path ConfigDir() {
#ifdef _WIN32
    const wchar_t* named = ::_wgetenv(L"TESSOLAN_CONFIG_DIR");
#else
    const char* named = std::getenv("TESSOLAN_CONFIG_DIR");
#endif
    if (named == nullptr || *named == 0) return {};
    return std::filesystem::path(named);
}

#ifdef _WIN32
// The arguments as UTF-8, like on Linux: argv holds them in the ANSI code page, which loses every
// character outside it, so they are taken from the wide command line instead.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 0; i < count; ++i) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
        if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        arg.resize(arg.size() - 1);  // the terminating zero
        args.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return args;
}
#endif

// std::cout's own buffer comes back however the run ends, so that nothing written at exit reaches a
// buffer that is gone.
class RestoreOutput {
public:
    explicit RestoreOutput(std::streambuf* own) : m_own(own) {}
    RestoreOutput(const RestoreOutput&) = delete;
    RestoreOutput& operator=(const RestoreOutput&) = delete;
    ~RestoreOutput() { std::cout.rdbuf(m_own); }

private:
    std::streambuf* m_own;
};

int Run(int argc, char** argv) {
    using namespace tessolan::cli;
#ifndef _WIN32
    // A file-size limit or a closed output pipe must fail the write with an error we report (and
    // the journal undoes), not end the program silently half way.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
#endif
    CheckedStdout out;
    const RestoreOutput restore(std::cout.rdbuf(&out));
    Context ctx;
    ctx.ExeDir = DefaultAppDir(argv[0]);
    ctx.ConfigDir = ConfigDir();

    CLI::App app{"Tessolan command-line companion: recognise firmware, read patch files, install and remove patches."};
    app.require_subcommand(1);
    app.set_version_flag("--version", "tessolan-cli " TESSOLAN_VERSION);
    AddAppDirOption(app, ctx);  // also before the command, as with git -C
    RegisterIdentify(app, ctx);
    RegisterParse(app, ctx);
    RegisterCatalogueCommands(app, ctx);
    RegisterApplyCommands(app, ctx);
    RegisterOptions(app, ctx);
    RegisterCheck(app, ctx);
    RegisterConflicts(app, ctx);
    RegisterLint(app, ctx);
    RegisterPatchSets(app, ctx);
    RegisterHistory(app, ctx);

#ifdef _WIN32
    ::SetConsoleOutputCP(CP_UTF8);  // the commands print UTF-8
    std::vector<std::string> utf8 = Utf8Arguments();
    std::vector<char*> utf8Argv;
    for (std::string& arg : utf8) utf8Argv.push_back(arg.data());
    if (!utf8Argv.empty()) {
        argc = static_cast<int>(utf8Argv.size());
        argv = utf8Argv.data();
    }
#endif
    int code = kExitOk;
    try {
        app.parse(argc, argv);
        code = ctx.ExitCode;
    } catch (const CLI::ParseError& e) {
        code = app.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    // A script must not take output cut short (a full disk, a closed pipe) for a finished run.
    if (const int failed = out.Finish(); failed != 0) {
        std::cerr << "tessolan-cli: writing output failed: " << std::strerror(failed) << '\n';
        return kExitFailure;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // The commands report their own failures; what still ends up here (memory exhausted) is said
    // rather than ending the program without a word.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessolan-cli: %s\n", e.what());
    } catch (...) {
        std::fputs("tessolan-cli: unexpected failure\n", stderr);
    }
    return tessolan::cli::kExitFailure;
}
