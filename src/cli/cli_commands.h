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

// Recognises the firmware or prints the warning (exit 3); returns the version or "" on failure,
// with ctx.ExitCode set. Failures print their text on stderr and set exit 1.
std::string RecogniseOrReport(const std::filesystem::path& firmware, Context& ctx);

// Opens the firmware once (so a file held by another program fails with its sharing-violation text
// instead of reading as unrecognised), recognises it and builds the catalogue. False, with the
// message printed and ctx.ExitCode set, when any step fails.
bool LoadCatalogue(const std::filesystem::path& firmware, Context& ctx, Catalogue& catalogue, std::string& version);

// A patch named by its index, its Id (letter case ignored) or its Title; -1 after printing the
// candidates when none or several match.
int32_t FindPatch(const Catalogue& catalogue, const std::string& name);

// Windows-1251 text as UTF-8 for output.
std::string Out(const std::string& cp1251);

}  // namespace tessolan::cli
