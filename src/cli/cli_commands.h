#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "text/path_text.h"

namespace CLI {
class App;
}

namespace tessolan {
struct Catalogue;
struct FirmwareIdentity;
struct RecoveryReport;
}

namespace tessolan::cli {

// Exit codes shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotRecognised = 3;
inline constexpr int kExitParseFailed = 4;
inline constexpr int kExitNotAllDone = 5;
inline constexpr int kExitConflicts = 6;
inline constexpr int kExitLintErrors = 7;

// State shared by the subcommands: the program folder (FW/, Patches/) and the chosen command's result.
struct Context {
    std::filesystem::path ExeDir;
    std::string AppDirOption;  // --app-dir, empty for the executable's folder
    int ExitCode = kExitOk;

    std::filesystem::path AppDir() const { return AppDirOption.empty() ? ExeDir : PathFromText(AppDirOption); }
};

// Each registers its subcommands on app; the callbacks set ctx.ExitCode.
void RegisterIdentify(CLI::App& app, Context& ctx);
void RegisterParse(CLI::App& app, Context& ctx);
void RegisterCatalogueCommands(CLI::App& app, Context& ctx);  // list, tree
void RegisterOperationCommands(CLI::App& app, Context& ctx);  // install, remove, options
void RegisterCheck(CLI::App& app, Context& ctx);
void RegisterConflicts(CLI::App& app, Context& ctx);
void RegisterLint(CLI::App& app, Context& ctx);

// Adds --app-dir to a subcommand.
void AddAppDirOption(CLI::App& sub, Context& ctx);

// The first step of every command that names a firmware: opens it exclusively, undoes an
// interrupted change (one line on stderr says so, and the command goes on) and recognises it.
// False, with ctx.ExitCode set, when the file cannot be opened or a definition cannot be read (the
// failure's text, exit 1) or no definition matches (the warning, exit 3).
bool RecogniseOrReport(const std::filesystem::path& firmware, Context& ctx, FirmwareIdentity& identity);

// RecogniseOrReport, then the catalogue build. False, with the message printed and ctx.ExitCode
// set, when any step fails.
bool LoadCatalogue(const std::filesystem::path& firmware, Context& ctx, Catalogue& catalogue, FirmwareIdentity& identity);

// What the recovery found, as one English line for stderr; "" when there is nothing to tell.
std::string RecoveryLine(const RecoveryReport& report);

// A patch named by its index, its Id (letter case ignored) or its Title; -1 after printing the
// candidates when none or several match.
int32_t FindPatch(const Catalogue& catalogue, const std::string& name);

// Windows-1251 text as UTF-8 for output.
std::string Out(const std::string& cp1251);

}  // namespace tessolan::cli
