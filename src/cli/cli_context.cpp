/*
 * Turns failures into lines for stderr and names from the command line into catalogue indices. A
 * failure's wording starts from its dynamic type: typed errors are worded from their fields, and
 * plain text is searched for an input/output code before it is passed on. FailureReason gives the
 * sentence alone, FailureLine decides whether the file's name goes in front, and ReportFailure
 * prints that line and sets the exit code. The functions share no state but the Context passed in.
 * Text from the core is converted to UTF-8 once, on its way into a message.
 */
#include "cli_context.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <vector>

#include "cli_platform.h"
#include "messages.h"
#include "session/firmware_session.h"
#include "session/views.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace tessolan::cli {

std::string Out(const std::string& cp1251) {
    return Cp1251ToUtf8(cp1251);
}

// CLI11 keeps a reference to ctx.AppDirOption and fills it while parsing, so ctx must outlive app.
// The program and its subcommands write to the same field, wherever the option is given.
void AddAppDirOption(CLI::App& app, Context& ctx) {
    app.add_option("--app-dir", ctx.AppDirOption,
                   "Program folder holding FW/ and Patches/ "
                   "(default: $TESSOLAN_DATA_DIR, else the executable's folder)");
}

bool CheckProgramFolder(Context& ctx) {
    const std::filesystem::path dir = ctx.AppDir();
    // With an error_code the two tests below don't throw: a path that cannot be examined counts as
    // no folder and gets the same message.
    std::error_code ec;
    std::string line;
    if (!std::filesystem::is_directory(dir, ec))
        line = Tr("%1: no such program folder", {PathText(dir)});
    else if (!std::filesystem::is_directory(dir / "FW", ec))
        line = Tr("%1: not a program folder (no FW folder)", {PathText(dir)});
    if (line.empty()) return true;
    std::cerr << line << '\n';
    ctx.ExitCode = kExitFailure;
    return false;
}

std::string InOutReason(int code) {
    const std::string number = std::to_string(code);
    // A code that alone tells the user nothing is said in plain words before it.
    if (code == kErrSharingViolation) return Tr("in use by another program (I/O error %1)", {number});
    // The number for this limit depends on the system, so it is asked of a function and cannot be
    // a case label. On Linux EFBIG is 27, which gives "file size limit reached (I/O error 27)"; on
    // Windows the answer is no and the code goes on to the switch.
    if (IsFileSizeLimit(code)) return Tr("file size limit reached (I/O error %1)", {number});
    switch (code) {
    case kErrFileNotFound: return Tr("File not found");
    case kErrInvalidFilename: return Tr("Invalid filename");
    case kErrTooManyOpenFiles: return Tr("Too many open files");
    case kErrAccessDenied: return Tr("File access denied");
    case kErrReadBeyondEnd: return Tr("Read beyond end of file");
    case kErrDiskFull: return Tr("Disk full");
    default: return Tr("I/O error %1", {number});
    }
}

std::string TextReason(const std::string& text) {
    if (const std::optional<int> code = InOutError::CodeOfText(text)) return InOutReason(*code);
    return FailureTextToUtf8(text);
}

namespace {

// Detail() is not the same kind of text for each step: Create, Write, Commit and Remove hold a
// failure to be worded, while HardLinks puts a count of names into its sentence, and SizeChanged
// also uses the text unworded. A new step needs its own case, or it ends in the last sentence,
// which is meant for Remove.
std::string JournalReason(const JournalError& failure) {
    const std::string detail = TextReason(failure.Detail());
    switch (failure.Step()) {
    case JournalStep::InTheWay:
        return Tr("Nothing was written: a file of the journal's name is in the way (a journal left by a change that "
                  "could not be undone, or a file of another program)");
    case JournalStep::Create: return Tr("Nothing was written: cannot create the journal in the folder (%1)", {detail});
    case JournalStep::Write: return Tr("Nothing was written: cannot write the journal (%1)", {detail});
    // Unlike Remove below, a failure at this step also announces that the change will be undone,
    // so the two must stay separate.
    case JournalStep::Commit:
        return Tr("Cannot remove the journal (%1); the change will be undone the next time the firmware is opened",
                  {detail});
    case JournalStep::NotAFile:
        return Tr("Nothing was written: the firmware is not a plain file (a device, a FIFO or a folder), beside which "
                  "no journal or history is made; write to a copy of it instead.");
    case JournalStep::HardLinks:
        return Tr("Nothing was written: the firmware file has %1 names (hard links). A change interrupted under one "
                  "name could not be undone from another, and every name would change with it; write to a copy of it "
                  "instead.",
                  {failure.Detail()});
    case JournalStep::TooLarge:
        return Tr("Nothing was written: these changes overlap too much to be undone safely; apply them in smaller "
                  "steps.");
    case JournalStep::SizeChanged:
        return Tr("Another program changed the firmware's size while it was being written (%1). The journal is kept "
                  "beside it, and the next open undoes the change if the firmware still allows it",
                  {failure.Detail()});
    case JournalStep::Remove: break;
    }
    return Tr("Cannot remove the journal (%1)", {detail});
}

// Words the outcome of one write. Written gives an empty string, so callers test for it first if
// they need a sentence. Only NotPutBack and NotAttempted add the promise about the next opening; a
// plain Failed gives its reason alone.
std::string UnitReason(const UnitResult& unit) {
    const std::string nextOpen = Tr("The firmware will be put back as it was the next time it is opened.");
    switch (unit.Outcome) {
    case UnitOutcome::Written: return {};
    case UnitOutcome::PastEnd:
        return Tr("Offset 0x%1 lies past the end of the firmware file (size %2 bytes): nothing was written.",
                  {HexDigits(static_cast<uint64_t>(unit.Offset)), std::to_string(unit.FileSize)});
    case UnitOutcome::Failed: return TextReason(unit.Failure);
    case UnitOutcome::NotPutBack:
        return Tr("The bytes already written could not be put back (%1).", {TextReason(unit.Failure)}) + ' ' + nextOpen;
    case UnitOutcome::NotAttempted: return Tr("Writing stopped after the previous failure.") + ' ' + nextOpen;
    }
    return {};
}

}  // namespace

// The casts are tried from top to bottom and the first match decides, so a type derived from
// another one tested here has to come before its base. Whatever matches none is worded from
// what().
std::string FailureReason(const std::exception& failure) {
    if (const auto* unit = dynamic_cast<const UnitError*>(&failure)) return UnitReason(unit->Result());
    if (const auto* io = dynamic_cast<const InOutError*>(&failure)) return InOutReason(io->Code());
    if (const auto* number = dynamic_cast<const ConversionError*>(&failure))
        return Tr("'%1' is not a valid integer value", {FailureTextToUtf8(VisibleText(number->Text()))});
    if (dynamic_cast<const CannotOpenError*>(&failure)) return Tr("Cannot open file");
    if (const auto* journal = dynamic_cast<const JournalError*>(&failure)) return JournalReason(*journal);
    if (const auto* named = dynamic_cast<const FileError*>(&failure)) {
        // A stored exception can be looked at only by rethrowing it. The call on the caught cause
        // starts the type tests afresh, so a file error around an input/output error is worded
        // from the inner code, and nested causes are followed to the innermost. Without a cause
        // the error's own text is used.
        if (named->Cause()) {
            try {
                std::rethrow_exception(named->Cause());
            } catch (const std::exception& cause) {
                return FailureReason(cause);
            }
        }
        return TextReason(named->Reason());
    }
    return TextReason(failure.what());
}

// With no file name the reason stands alone, without a leading colon. Only the name is converted
// here: the reason must already be UTF-8, or it would be printed in the wrong encoding.
std::string FileFailureLine(const std::string& file, const std::string& reason) {
    if (file.empty()) return reason;
    return FailureTextToUtf8(file) + ": " + reason;
}

std::string FailureLine(const std::string& text, const std::filesystem::path& file) {
    if (InOutError::IsInOutText(text)) return FileFailureLine(PathText(file), TextReason(text));
    return TextReason(text);
}

std::string FailureLine(const std::exception& failure, const std::filesystem::path& file) {
    // A Failed write carries its reason as text, so the text overload decides whether the firmware
    // is named. The other outcomes go on to the branch further down, whose sentences are printed
    // without a file.
    if (const auto* unit = dynamic_cast<const UnitError*>(&failure);
        unit && unit->Result().Outcome == UnitOutcome::Failed)
        return FailureLine(unit->Result().Failure, file);
    // The file named by the error wins over the caller's: a bad definition is reported under its
    // own name even while a firmware is being opened. The caller's path fills in only when the
    // error names none.
    if (const auto* named = dynamic_cast<const FileError*>(&failure))
        return FileFailureLine(named->File().empty() ? PathText(file) : named->File(), FailureReason(failure));
    if (dynamic_cast<const InOutError*>(&failure)) return FileFailureLine(PathText(file), FailureReason(failure));
    if (dynamic_cast<const ConversionError*>(&failure) || dynamic_cast<const UnitError*>(&failure))
        return FailureReason(failure);
    return FailureLine(std::string(failure.what()), file);
}

// Looks for the most precise source first: the outcome of the write, then the stored exception
// with its type, then the bare text. Wrapping the outcome in a UnitError lets FailureLine word it
// as it does a thrown one. Call it only for a failed patch, since a successful one would still
// yield a line.
std::string PatchFailureLine(const PatchApplyResult& result, const std::filesystem::path& firmware) {
    if (result.Write.Outcome != UnitOutcome::Written) return FailureLine(UnitError(result.Write), firmware);
    if (result.FailureCause) {
        try {
            std::rethrow_exception(result.FailureCause);
        } catch (const std::exception& e) {
            return FailureLine(e, firmware);
        }
    }
    return FailureLine(result.Failure, firmware);
}

void ReportFailure(const std::exception& failure, const std::filesystem::path& file, Context& ctx) {
    std::cerr << FailureLine(failure, file) << '\n';
    // A history failure gets a second line on what became of the firmware. The stage is tested
    // before Undone(), because before the write there is nothing to undo. The exit code is set
    // after this block, whichever line was printed.
    if (const auto* history = dynamic_cast<const HistoryWriteError*>(&failure)) {
        if (history->When() == HistoryWriteError::Stage::BeforeWrite)
            std::cerr << Tr("Nothing was written to the firmware: its history could not keep the record of the write. "
                            "Make the history writable, or turn it off with History=0 in the [Settings] section of %1.",
                            {PathText(ctx.SettingsFile())})
                      << '\n';
        else if (history->Undone())
            std::cerr << Tr("The write was undone because its history could not keep its record: the firmware is as "
                            "before.")
                      << '\n';
        else
            std::cerr << Tr("Its history could not keep the record of the write, and the write could not be undone "
                            "now: the firmware will be put back the next time it is opened.")
                      << '\n';
    }
    ctx.ExitCode = kExitFailure;
}

// The index is not checked here, so it must come from this same catalogue. Index 3 with the title
// Boot gives "[3] Boot".
std::string Describe(const Catalogue& catalogue, std::size_t index) {
    return "[" + std::to_string(index) + "] " + Out(catalogue.PatchRecs[index].Title);
}

namespace {

// The one patch the name designates; -1 after printing the candidates when none or several match.
int32_t FindPatch(const Catalogue& catalogue, const PatchLookup& lookup, const std::string& name) {
    // The name arrives as UTF-8 and the catalogue holds Windows-1251, so it is converted before
    // the search. The messages below print the original name, which needs no conversion, but pass
    // the catalogue's fields through Out.
    const std::vector<std::size_t> matches = lookup.Find(Utf8ToCp1251(name));
    if (matches.size() == 1) return static_cast<int32_t>(matches.front());
    if (matches.empty()) {
        std::cerr << Tr("No patch is named \"%1\" (give an index, an id or a title)", {name}) << '\n';
    } else {
        std::cerr << Tr("Several patches are named \"%1\":", {name}) << '\n';
        for (std::size_t i : matches) {
            const TPatchRec& patch = catalogue.PatchRecs[i];
            std::cerr << "  "
                      << Tr("%1 (id %2, version %3)", {Describe(catalogue, i), Out(patch.Id), Out(patch.Version)})
                      << '\n';
        }
    }
    return -1;
}

}  // namespace

// One lookup serves all the names. The result keeps duplicates: two names for the same patch give
// its index twice. After a failure, indices holds just the names resolved before the bad one and
// must not be used; later names are not examined.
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
