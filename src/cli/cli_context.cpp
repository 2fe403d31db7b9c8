#include "cli_context.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <iostream>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/patch_lookup.h"
#include "session/firmware_session.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace tessolan::cli {

std::string Out(const std::string& cp1251) {
    return Cp1251ToUtf8(cp1251);
}

void AddAppDirOption(CLI::App& app, Context& ctx) {
    app.add_option("--app-dir", ctx.AppDirOption,
                   "Program folder holding FW/ and Patches/ "
                   "(default: $TESSOLAN_DATA_DIR, else the executable's folder)");
}

bool CheckProgramFolder(Context& ctx) {
    const std::filesystem::path dir = ctx.AppDir();
    std::error_code ec;
    const char* reason = nullptr;
    if (!std::filesystem::is_directory(dir, ec))
        reason = "no such program folder";
    else if (!std::filesystem::is_directory(dir / "FW", ec))
        reason = "not a program folder (no FW folder)";
    if (!reason) return true;
    std::cerr << PathText(dir) << ": " << reason << '\n';
    ctx.ExitCode = kExitFailure;
    return false;
}

namespace {

struct PlainReason {
    int Code;
    const char* Reason;
};

// Codes that reach the user as a bare "I/O error N". 32: Windows's own code for a file another
// program holds, and the code the POSIX side gives a lock it is refused. EFBIG: a write past the
// file-size limit (RLIMIT_FSIZE), passed on by the POSIX side as the system's number; Windows has
// no such limit, and its own error 27 means something else.
constexpr PlainReason kPlainReasons[] = {
    {kErrSharingViolation, "in use by another program"},
#ifndef _WIN32
    {EFBIG, "file size limit reached"},
#endif
};

}  // namespace

std::string FileFailureLine(const std::string& file, const std::string& reason) {
    for (const PlainReason& plain : kPlainReasons)
        if (reason == InOutError::TextFor(plain.Code))
            return FailureTextToUtf8(file) + ": " + plain.Reason + " (" + reason + ")";
    return FailureTextToUtf8(file) + ": " + FailureTextToUtf8(reason);
}

std::string FailureLine(const std::string& text, const std::filesystem::path& file) {
    if (InOutError::IsInOutText(text)) return FileFailureLine(PathText(file), text);
    return FailureTextToUtf8(text);
}

std::string FailureLine(const std::exception& failure, const std::filesystem::path& file) {
    if (const auto* named = dynamic_cast<const FileError*>(&failure))
        return FileFailureLine(named->File().empty() ? PathText(file) : named->File(), named->Reason());
    return FailureLine(failure.what(), file);
}

void ReportFailure(const std::exception& failure, const std::filesystem::path& file, Context& ctx) {
    std::cerr << FailureLine(failure, file) << '\n';
    if (const auto* history = dynamic_cast<const HistoryWriteError*>(&failure)) {
        if (history->When() == HistoryWriteError::Stage::BeforeWrite)
            std::cerr << "Nothing was written to the firmware: its history could not keep the record of the write. "
                         "Make the history writable, or turn it off with History=0 in the [Settings] section of "
                      << PathText(ctx.SettingsFile()) << ".\n";
        else if (history->Undone())
            std::cerr << "The write was undone because its history could not keep its record: the firmware is as "
                         "before.\n";
        else
            std::cerr << "Its history could not keep the record of the write, and the write could not be undone now: "
                         "the firmware will be put back the next time it is opened.\n";
    }
    ctx.ExitCode = kExitFailure;
}

std::string Describe(const Catalogue& catalogue, std::size_t index) {
    return "[" + std::to_string(index) + "] " + Out(catalogue.PatchRecs[index].Title);
}

namespace {

// The one patch the name designates; -1 after printing the candidates when none or several match.
int32_t FindPatch(const Catalogue& catalogue, const PatchLookup& lookup, const std::string& name) {
    const std::vector<std::size_t> matches = lookup.Find(Utf8ToCp1251(name));
    if (matches.size() == 1) return static_cast<int32_t>(matches.front());
    if (matches.empty()) {
        std::cerr << "No patch is named \"" << name << "\" (give an index, an id or a title)\n";
    } else {
        std::cerr << "Several patches are named \"" << name << "\":\n";
        for (std::size_t i : matches) {
            const TPatchRec& patch = catalogue.PatchRecs[i];
            std::cerr << "  " << Describe(catalogue, i) << " (id " << Out(patch.Id) << ", version "
                      << Out(patch.Version) << ")\n";
        }
    }
    return -1;
}

}  // namespace

bool ResolvePatches(const Catalogue& catalogue, const std::vector<std::string>& names, Context& ctx,
                    std::vector<int32_t>& indices) {
    indices.clear();
    const PatchLookup lookup(catalogue.PatchRecs);
    for (const std::string& name : names) {
        const int32_t index = FindPatch(catalogue, lookup, name);
        if (index < 0) {
            ctx.ExitCode = kExitUsage;
            return false;
        }
        indices.push_back(index);
    }
    return true;
}

}  // namespace tessolan::cli
