#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "text/path_text.h"

namespace CLI {
class App;
}

namespace tessolan {
struct Catalogue;
class FirmwareSession;
struct HistoryRead;
struct RecoveryReport;
enum class Distrust;
enum class Distrusted;
enum class SkipReason;
struct PatchApplyResult;
}  // namespace tessolan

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
    std::filesystem::path ExeDir;     // the folder without --app-dir: $TESSOLAN_DATA_DIR or the executable's
    std::string AppDirOption;         // --app-dir, empty for ExeDir
    std::filesystem::path ConfigDir;  // $TESSOLAN_CONFIG_DIR, empty when unset
    int ExitCode = kExitOk;

    std::filesystem::path AppDir() const { return AppDirOption.empty() ? ExeDir : PathFromText(AppDirOption); }
    // The window's settings file: beside the program folder named by --app-dir, else in
    // $TESSOLAN_CONFIG_DIR (the installed package's), else beside the program folder.
    std::filesystem::path SettingsFile() const {
        return (AppDirOption.empty() && !ConfigDir.empty() ? ConfigDir : AppDir()) / "Tessolan.ini";
    }
};

// Adds --app-dir to the program (before the command) or to a subcommand (after it).
void AddAppDirOption(CLI::App& app, Context& ctx);

// The program folder holds FW/: false (exit 1) with "DIR: no such program folder" or "DIR: not a
// program folder (no FW folder)" on stderr otherwise.
bool CheckProgramFolder(Context& ctx);

// "FILE: reason", as the command line names every failure of a file, in UTF-8; file in Windows-1251,
// reason worded already (FailureReason, InOutReason).
std::string FileFailureLine(const std::string& file, const std::string& reason);

// An input/output code in the run's language; a code that alone tells the user nothing ("I/O error
// 32") is said in plain words before it: "in use by another program (I/O error 32)".
std::string InOutReason(int code);

// What went wrong, in the run's language, from the failure's type and fields: the input/output
// codes, numbers that are not one, the journal's steps. A text the core gives without a type is
// printed as it is.
std::string FailureReason(const std::exception& failure);
// The same for a failure the core passes on as text alone: an input/output text is worded from its
// code, another text is printed as it is.
std::string TextReason(const std::string& text);

// A failure's text as the command line prints it, in UTF-8: an input/output failure names the file
// it concerns, the other texts (a number in a patch that is not one, a refused write that says
// why) are printed as they are.
std::string FailureLine(const std::string& text, const std::filesystem::path& file);
// The same for a failure that names its own file (a patch file, a definition, the journal).
std::string FailureLine(const std::exception& failure, const std::filesystem::path& file);

// A patch's failed write (PatchApplyResult::Failed) as FailureLine words it.
std::string PatchFailureLine(const PatchApplyResult& result, const std::filesystem::path& firmware);

// A failure that ends the command: FailureLine on stderr, exit 1.
void ReportFailure(const std::exception& failure, const std::filesystem::path& file, Context& ctx);

// The session of one command: the firmware is held from its first read to the command's end; its
// writes kept in the history unless the settings file says History=0.
FirmwareSession CommandSession(const Context& ctx);

// Whether the settings file turns the history off (History=0 in its Settings section).
bool HistoryOn(const Context& ctx);

// Why a journal or a history is not believed, in the run's language, to follow "because".
std::string DistrustReason(Distrust why, Distrusted file);

// A history not believed (put aside, or only looked at) as one line; "" when there is nothing to tell.
std::string HistoryKeptLine(const HistoryRead& read);
// The same on stderr; nothing when there is nothing to tell.
void TellHistoryKept(const HistoryRead& read);

// The first step of every command that names a firmware: opens it exclusively, undoes an
// interrupted change (one line on stderr says so, and the command goes on) and recognises it.
// False, with ctx.ExitCode set, when the program folder is none (CheckProgramFolder), the file
// cannot be opened or a definition cannot be read (FailureLine, exit 1) or no definition matches
// (the warning, exit 3).
bool SelectOrReport(FirmwareSession& session, const std::filesystem::path& firmware, Context& ctx);

// SelectOrReport, then the catalogue build. False, with the message printed and ctx.ExitCode
// set, when any step fails.
bool LoadOrReport(FirmwareSession& session, const std::filesystem::path& firmware, Context& ctx);

// Lets go of the firmware after a write: false (exit 1, the failure printed) when its last flush
// fails, so a command never reports success for bytes that may not be on the disk.
bool ReleaseOrReport(FirmwareSession& session, Context& ctx);

// What the recovery found, as one line for stderr; "" when there is nothing to tell.
std::string RecoveryLine(const RecoveryReport& report);

// The patches named by their index, Id (letter case ignored) or Title, in the order given. False,
// with the candidates printed and exit 2, when a name matches none or several.
bool ResolvePatches(const Catalogue& catalogue, const std::vector<std::string>& names, Context& ctx,
                    std::vector<int32_t>& indices);

// "[index] Title", as the commands name a patch in their reports.
std::string Describe(const Catalogue& catalogue, std::size_t index);

// Windows-1251 text as UTF-8 for output.
std::string Out(const std::string& cp1251);

}  // namespace tessolan::cli
