#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli_commands.h"
#include "cli_questions.h"
#include "dry_run_report.h"
#include "firmware/firmware_id.h"
#include "messages.h"
#include "operations/apply.h"
#include "operations/patch_options.h"
#include "operations/patch_set.h"
#include "session/firmware_session.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace tessolan::cli {

namespace {

struct ExportArgs {
    std::string Firmware;
    bool Json = false;
};

void RunExport(const ExportArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    if (!LoadOrReport(session, PathFromText(args.Firmware), ctx)) return;
    const PatchSet set = ExportPatchSet(session.Patches(), session.Identity().Version);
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
    try {
        set = ReadPatchSetFile(PathFromText(file));
        return true;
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
    const SetPlan plan = session.PlanSet(std::move(set));
    if (plan.OtherFirmware)
        std::cout << Tr("The set was saved on firmware %1; applying it to %2.",
                        {Out(plan.Set.Firmware), Out(session.Identity().Version)})
                  << '\n';
    for (std::size_t n = 0; n < plan.Entries.size(); ++n)
        for (const std::string& problem : plan.Entries[n].Problems)
            std::cout << Tr("skipped: %1: %2", {Out(plan.Set.Patches[n].Id), Out(problem)}) << '\n';
    if (plan.Named.empty()) {
        std::cerr << Tr("Nothing in the set can be installed on this firmware; nothing was written.") << '\n';
        ctx.ExitCode = kExitNotAllDone;
        return;
    }

    CliQuestions questions(args.Force, args.DryRun);
    SetResult result;
    try {
        result = session.ApplySet(plan, questions, args.DryRun);
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return;
    }
    TellHistoryKept(result.Action.HistoryKept.Read);
    if (!ReleaseOrReport(session, ctx)) return;
    const Catalogue& catalogue = session.Patches();
    ctx.ExitCode = result.AllDone() ? kExitOk : kExitNotAllDone;
    if (args.DryRun) {
        PrintDryRun(
            {catalogue, plan.Named, result.Action.Patches, result.Action.Plan, questions.Asked(), true, ctx.ExitCode},
            false);
        return;
    }
    for (const int32_t index : plan.Named) {
        const PatchApplyResult* it = result.Action.Of(index);
        const TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(index)];
        const std::string name = Describe(catalogue, static_cast<std::size_t>(index));
        if (it == nullptr)
            std::cout << Tr("already installed: %1", {name});
        else if (it->Outcome == ApplyOutcome::Skipped)
            std::cout << Tr("skipped: %1 (%2)", {name, SkipReasonText(it->Skip)});
        else if (it->Outcome == ApplyOutcome::Failed)
            std::cout << Tr("failed: %1: %2", {name, PatchFailureLine(*it, firmware)});
        else if (it->OptionsOnly)
            std::cout << Tr("options set: %1", {name});
        else
            std::cout << Tr("installed: %1", {name});
        if (!patch.Installed && it != nullptr && it->Outcome == ApplyOutcome::Written)
            std::cout << ' ' << Tr("(but the bytes read back do not show it installed)");
        std::cout << '\n';
    }
}

}  // namespace

void RegisterPatchSets(CLI::App& app, Context& ctx) {
    auto* out = app.add_subcommand("set-export", "Print the installed patches and their option values as a set "
                                                 "that set-apply installs again, on this or another firmware");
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
