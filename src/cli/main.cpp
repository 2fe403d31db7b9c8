#include <CLI/CLI.hpp>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "checked_stdout.h"
#include "cli_commands.h"
#include "cli_platform.h"
#include "messages.h"

namespace {

std::filesystem::path ExecutableDir(const char* argv0) {
    std::filesystem::path self = tessolan::cli::ExecutableFile();
    std::error_code ec;
    if (self.empty()) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

// The program folder when --app-dir names none: the folder TESSOLAN_DATA_DIR names (the installed
// package's launcher sets it to the user's data folder), else the executable's own.
std::filesystem::path DefaultAppDir(const char* argv0) {
    const std::filesystem::path named = tessolan::cli::EnvironmentPath("TESSOLAN_DATA_DIR");
    if (named.empty()) return ExecutableDir(argv0);
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(named, ec);
    return ec ? named : dir;
}

// A stream's own buffer comes back however the run ends, so that nothing written at exit reaches a
// buffer that is gone.
class RestoreOutput {
public:
    RestoreOutput(std::ostream& stream, std::streambuf* replacement)
        : m_stream(stream), m_own(replacement ? stream.rdbuf(replacement) : stream.rdbuf()) {}
    RestoreOutput(const RestoreOutput&) = delete;
    RestoreOutput& operator=(const RestoreOutput&) = delete;
    ~RestoreOutput() { m_stream.rdbuf(m_own); }

private:
    std::ostream& m_stream;
    std::streambuf* m_own;
};

// The system's reason for a failed write of the output, in the run's language.
std::string OutputFailure(int error) {
    using tessolan::cli::Tr;
    switch (error) {
    case ENOSPC: return Tr("No space left on device");
    case EPIPE: return Tr("the reading end of the pipe is closed");
    case EFBIG: return Tr("file size limit reached");
    default: return Tr("system error %1", {std::to_string(error)});
    }
}

// The parser's message in Russian: CLI11 words its own in English.
std::string RussianUsageMessage(const CLI::ParseError& e) {
    using tessolan::cli::Tr;
    const std::string what = e.what();
    const auto tail = [&what] {
        const std::size_t colon = what.find(": ");
        return colon == std::string::npos ? std::string() : what.substr(colon + 2);
    };
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) return Tr("unexpected argument: %1", {tail()});
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        if (what.find("subcommand") != std::string::npos) return Tr("a command is required");
        constexpr std::string_view kRequired = " is required";
        if (what.ends_with(kRequired))
            return Tr("%1 is required", {std::string_view(what).substr(0, what.size() - kRequired.size())});
    }
    if (dynamic_cast<const CLI::RequiresError*>(&e)) {
        if (const std::size_t at = what.find(" requires "); at != std::string::npos)
            return Tr("%1 requires %2", {what.substr(0, at), what.substr(at + 10)});
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) return Tr("these options exclude each other");
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return Tr("an option has the wrong number of values");
    if (dynamic_cast<const CLI::ConversionError*>(&e) || dynamic_cast<const CLI::ValidationError*>(&e))
        return Tr("an option has a value it does not take");
    return Tr("the command line is not valid");
}

// Reports a parse error or prints the help (exit 0); the exit code.
int ParseFailure(CLI::App& app, const CLI::ParseError& e) {
    using namespace tessolan::cli;
    if (e.get_exit_code() == 0 || CurrentLanguage() == Language::English)
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    std::cerr << RussianUsageMessage(e) << '\n' << Tr("Run with --help for more information.") << '\n';
    return kExitUsage;
}

int Run(int argc, char** argv) {
    using namespace tessolan::cli;
    PrepareProcess();
    UseLanguage(LanguageOfUser());
    CheckedStdout out;
    const std::unique_ptr<std::streambuf> consoleOut = ConsoleBuffer(1);
    const std::unique_ptr<std::streambuf> consoleErr = ConsoleBuffer(2);
    const RestoreOutput restoreOut(std::cout, consoleOut ? consoleOut.get() : &out);
    const RestoreOutput restoreErr(std::cerr, consoleErr.get());
    Context ctx;
    ctx.ExeDir = DefaultAppDir(argv[0]);
    ctx.ConfigDir = EnvironmentPath("TESSOLAN_CONFIG_DIR");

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

    std::vector<std::string> utf8 = Utf8Arguments(argc, argv);
    std::vector<char*> utf8Argv;
    utf8Argv.reserve(utf8.size());
    for (std::string& arg : utf8) utf8Argv.push_back(arg.data());
    int code = kExitOk;
    try {
        app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
        code = ctx.ExitCode;
    } catch (const CLI::ParseError& e) {
        code = ParseFailure(app, e);
    }
    // A script must not take output cut short (a full disk, a closed pipe) for a finished run.
    if (const int failed = out.Finish(); failed != 0) {
        std::cerr << Tr("tessolan-cli: writing output failed: %1", {OutputFailure(failed)}) << '\n';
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
        // What reaches here is no failure of the program's own (memory exhausted): the system's
        // words are all there are.
        std::cerr << tessolan::cli::Tr("tessolan-cli: unexpected failure: %1", {e.what()}) << '\n';
    } catch (...) {
        std::cerr << tessolan::cli::Tr("tessolan-cli: unexpected failure") << '\n';
    }
    return tessolan::cli::kExitFailure;
}
