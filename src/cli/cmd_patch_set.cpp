/*
 * Saves the installed patches of a firmware as a set and installs such a set on a firmware again.
 * Export loads the session and prints what InstalledSet returns. Apply loads the firmware, reads
 * the set file, plans it against the catalogue, reports the entries that do not fit, and hands the
 * rest to the session in one call. A dry run takes the same path through ApplySet and differs in
 * the flag it passes and in the report at the end.
 */
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_questions.h"
#include "dry_run_report.h"
#include "messages.h"
#include "outcome_text.h"
#include "session/firmware_session.h"
#include "session/set_file.h"
#include "session/views.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace tessolan::cli {

namespace {

// The wording of a set file's fault and of an entry's problem, in the run's language.
std::string SetFileFaultText(const SetFileError& e) {
    const SetFileError::Where& at = e.At();
    const std::string entry = std::to_string(at.Entry);
    const std::string field = SetFieldKey(at.Field);
    switch (e.Fault()) {
    case SetFileFault::Folder: return Tr("The set file is a folder");
    case SetFileFault::NotPlainFile: return Tr("The set file is not a plain file");
    case SetFileFault::TooLarge:
        // The shift divides by 1048576 and drops the remainder, so a limit of 3145728 bytes would
        // be shown as 3 MiB.
        return Tr("The set file is larger than %1 MiB", {std::to_string(kMaxSetFileBytes >> 20)});
    case SetFileFault::NotJson:
        return at.Line == 0 ? Tr("The set file is not valid JSON")
                            : Tr("The set file is not valid JSON: a syntax error at line %1, column %2",
                                 {std::to_string(at.Line), std::to_string(at.Column)});
    case SetFileFault::NumberOutOfRange: return Tr("The set file has a number out of range");
    case SetFileFault::NotAnObject: return Tr("The set file has the wrong shape: it is not a JSON object");
    case SetFileFault::NoPatchList: return Tr("The set file has the wrong shape: it has no list \"patches\"");
    case SetFileFault::EntryNotObject:
        return Tr("The set file has the wrong shape: entry %1 is not an object", {entry});
    case SetFileFault::MissingField:
        return Tr("The set file has the wrong shape: entry %1 has no \"%2\"", {entry, field});
    case SetFileFault::FieldNotText:
        return at.Entry == 0 ? Tr("The set file has the wrong shape: the set: \"%1\" is not a text", {field})
                             : Tr("The set file has the wrong shape: entry %1: \"%2\" is not a text", {entry, field});
    case SetFileFault::OptionsNotObject:
        return Tr("The set file has the wrong shape: entry %1: \"options\" is not an object", {entry});
    case SetFileFault::OptionNotText:
        return Tr("The set file has the wrong shape: entry %1: the option \"%2\" has no text value",
                  {entry, Out(at.Option)});
    }
    // Reached only by a fault that has no case above; a new fault needs its own case to get a
    // specific message.
    return Tr("The set file is not a set");
}

// Returns a fragment, not a sentence: RunSetApply puts it after "skipped: ID: ". The entry
// supplies the id when the patch is missing, while the option and value come from the problem.
std::string SetProblemText(const SetEntry& entry, const SetProblem& problem) {
    switch (problem.What) {
    case SetProblem::Kind::NoPatch:
        return Tr("no patch with the id \"%1\" has data for this firmware", {Out(entry.Id)});
    case SetProblem::Kind::NoOption: return Tr("the patch has no option \"%1\"", {Out(problem.Option)});
    case SetProblem::Kind::NoValue:
        return Tr("the option \"%1\" has no value \"%2\"", {Out(problem.Option), Out(problem.Value)});
    }
    return {};
}

struct ExportArgs {
    std::string Firmware;
    bool Json = false;
};

void RunExport(const ExportArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    if (!LoadOrReport(session, PathFromText(args.Firmware), ctx)) return;
    const PatchSet set = InstalledSet(session);
    // This is the form that set-apply reads back. The text listing below is for people and simple
    // tools: one tab-separated line per patch, with its options indented beneath it.
    if (args.Json) {
        std::cout << PatchSetToJson(set);
        return;
    }
    for (const SetEntry& entry : set.Patches) {
        std::cout << Out(entry.Id) << '\t' << Out(entry.Title) << '\t' << Out(entry.Version) << '\t' << Out(entry.Group)
                  << '\n';
        for (const SetOption& option : entry.Options)
            std::cout << "  " << Out(option.Title) << " = " << Out(option.Value) << '\n';
    }
}

struct SetApplyArgs {
    std::string Firmware;
    std::string SetFile;
    bool DryRun = false;
    bool Force = false;
};

// The set file, read and checked before anything is opened for writing; false (exit 1) with
// "SET: reason" printed when it cannot be read or is not a set.
bool ReadSet(const std::string& file, PatchSet& set, Context& ctx) {
    // Handlers are tried in order, so the one for SetFileError stands first: it can word the exact
    // fault and its place, while the general one has only the failure reason. When ReadSetFile
    // throws, the assignment never happens and the caller's set keeps its old content.
    try {
        set = ReadSetFile(PathFromText(file));
        return true;
    } catch (const SetFileError& e) {
        std::cerr << FileFailureLine(file, SetFileFaultText(e)) << '\n';
        ctx.ExitCode = kExitFailure;
        return false;
    } catch (const TessolanError& e) {
        std::cerr << FileFailureLine(file, FailureReason(e)) << '\n';
        ctx.ExitCode = kExitFailure;
        return false;
    }
}

void RunSetApply(const SetApplyArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    const std::filesystem::path firmware = PathFromText(args.Firmware);
    if (!LoadOrReport(session, firmware, ctx)) return;
    PatchSet set;
    if (!ReadSet(args.SetFile, set, ctx)) return;
    // The set is moved into the call, so from here on it must be read through plan.Set and not
    // through the local variable.
    const SetPlan plan = session.PlanSet(std::move(set));
    // A set from another firmware is only announced here, not refused; whether its entries fit is
    // decided entry by entry in the plan.
    if (plan.OtherFirmware)
        std::cout << Tr("The set was saved on firmware %1; applying it to %2.",
                        {Out(plan.Set.Firmware), Out(session.Identity().Version)})
                  << '\n';
    // Entries and Set.Patches run in parallel: index n in both is the same patch. An entry with
    // several problems gets one line for each.
    for (std::size_t n = 0; n < plan.Entries.size(); ++n)
        for (const SetProblem& problem : plan.Entries[n].Problems)
            std::cout << Tr("skipped: %1: %2",
                            {Out(plan.Set.Patches[n].Id), SetProblemText(plan.Set.Patches[n], problem)})
                      << '\n';
    // Ends the command before ApplySet is called, in a dry run too, so the statement that nothing
    // was written holds.
    if (plan.Named.empty()) {
        std::cerr << Tr("Nothing in the set can be installed on this firmware; nothing was written.") << '\n';
        ctx.ExitCode = kExitNotAllDone;
        return;
    }

    // Must outlive ApplySet: the session puts its questions to this object, and the dry-run report
    // later reads from it what was asked and answered.
    CliQuestions questions(args.Force, args.DryRun);
    SetResult result;
    try {
        result = session.ApplySet(plan, questions, args.DryRun);
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return;
    }
    // Told before the release step, so the message is not lost if ReleaseOrReport fails and ends
    // the command.
    TellHistoryKept(result.Action.HistoryKept.Read);
    if (!ReleaseOrReport(session, ctx)) return;
    const Catalogue& catalogue = session.Patches();
    // Set before the dry-run branch because the report prints this value as the exit code of the
    // real run.
    ctx.ExitCode = result.AllDone() ? kExitOk : kExitNotAllDone;
    if (args.DryRun) {
        // The literal true marks an installation, so a named patch without a result is worded as
        // already installed; the final false selects the text form.
        PrintDryRun({catalogue, plan.Named, result.Action.Patches, result.Action.Plan, questions.Asked(), true,
                     ctx.ExitCode, session.ConflictsAmong(plan.Named)},
                    false);
        return;
    }
    // Follows the order of the plan, not of the results. Of returns null for a patch without a
    // result, and such a patch gets no line.
    for (const int32_t index : plan.Named)
        if (const PatchApplyResult* each = result.Action.Of(index))
            std::cout << OutcomeLine(*each, catalogue, true, firmware) << '\n';
}

}  // namespace

void RegisterPatchSets(CLI::App& app, Context& ctx) {
    auto* out = app.add_subcommand("set-export", "Print the installed patches and their option values as a set "
                                                 "that set-apply installs again, on this or another firmware");
    // The shared pointer keeps the fields alive after this function returns, because CLI11 writes
    // to them later, while parsing. Each subcommand has its own argument object.
    auto exportArgs = std::make_shared<ExportArgs>();
    out->add_option("FIRMWARE", exportArgs->Firmware, "Firmware file")->required();
    out->add_flag("--json", exportArgs->Json, "Print the set file (JSON)");
    AddAppDirOption(*out, ctx);
    out->callback([exportArgs, &ctx] { RunExport(*exportArgs, ctx); });

    auto* in = app.add_subcommand("set-apply", "Install the patches of a set with their option values, in one "
                                               "journaled write");
    auto applyArgs = std::make_shared<SetApplyArgs>();
    in->add_option("FIRMWARE", applyArgs->Firmware, "Firmware file")->required();
    in->add_option("SET", applyArgs->SetFile, "Set file written by set-export --json")->required();
    in->add_flag("--dry-run", applyArgs->DryRun, "Write nothing: print the plan and the exit code");
    in->add_flag("--force", applyArgs->Force, "Answer Yes to the questions, as install --force does");
    AddAppDirOption(*in, ctx);
    in->callback([applyArgs, &ctx] { RunSetApply(*applyArgs, ctx); });
}

}  // namespace tessolan::cli
