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
#include "operations/apply.h"
#include "operations/patch_options.h"
#include "operations/patch_set.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace tessolan::cli {

namespace {

struct ExportArgs {
    std::string Firmware;
    bool Json = false;
};

void RunExport(const ExportArgs& args, Context& ctx) {
    Catalogue catalogue;
    FirmwareIdentity identity;
    if (!LoadCatalogue(PathFromText(args.Firmware), ctx, catalogue, identity)) return;
    const PatchSet set = ExportPatchSet(catalogue, identity.Version);
    if (args.Json) {
        std::cout << PatchSetToJson(set);
        return;
    }
    for (const SetEntry& entry : set.Patches) {
        std::cout << Out(entry.Id) << '\t' << Out(entry.Title) << '\t' << Out(entry.Version) << '\t' << Out(entry.Group)
                  << '\n';
        for (const SetOption& option : entry.Options) std::cout << "  " << Out(option.Title) << " = " << Out(option.Value) << '\n';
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
        std::cerr << FileFailureLine(file, e.what()) << '\n';
        ctx.ExitCode = kExitFailure;
        return false;
    }
}

// Whether entry n ended as the set wants it: its patch installed and every option it names
// showing the chosen value.
bool EntryApplied(const Catalogue& catalogue, const SetEntry& entry, const SetEntryPlan& plan) {
    if (plan.PatchIndex < 0 || !plan.Problems.empty()) return false;
    if (!catalogue.PatchRecs[static_cast<std::size_t>(plan.PatchIndex)].Installed) return false;
    if (entry.Options.empty()) return true;
    return OptionsShownValues(catalogue, plan.PatchIndex) == plan.Shown;
}

void RunSetApply(const SetApplyArgs& args, Context& ctx) {
    Catalogue catalogue;
    FirmwareIdentity identity;
    if (!LoadCatalogue(PathFromText(args.Firmware), ctx, catalogue, identity)) return;
    PatchSet set;
    if (!ReadSet(args.SetFile, set, ctx)) return;
    if (!set.Firmware.empty() && set.Firmware != identity.Version)
        std::cout << "The set was saved on firmware " << Out(set.Firmware) << "; applying it to " << Out(identity.Version)
                  << ".\n";

    const std::vector<SetEntryPlan> plans = ResolvePatchSet(catalogue, set);
    ApplyOptions options;
    options.Id = identity.Id;
    std::vector<int32_t> named;
    for (std::size_t n = 0; n < plans.size(); ++n) {
        const SetEntryPlan& plan = plans[n];
        for (const std::string& problem : plan.Problems)
            std::cout << "skipped: " << Out(set.Patches[n].Id) << ": " << Out(problem) << '\n';
        if (plan.PatchIndex < 0 || std::find(named.begin(), named.end(), plan.PatchIndex) != named.end()) continue;
        named.push_back(plan.PatchIndex);
        TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(plan.PatchIndex)];
        patch.Pending = !patch.Installed;
        if (OptionsDiffer(catalogue, plan.PatchIndex, plan.Shown)) options.OptionValues.emplace_back(plan.PatchIndex, plan.Shown);
    }
    if (named.empty()) {
        std::cerr << "Nothing in the set can be installed on this firmware; nothing was written.\n";
        ctx.ExitCode = kExitNotAllDone;
        return;
    }

    ApplyPlan dryPlan;
    if (args.DryRun) options.Plan = &dryPlan;
    CliQuestions questions(args.Force, args.DryRun);
    std::vector<PatchApplyResult> results;
    const bool anything = !options.OptionValues.empty() ||
                          std::any_of(catalogue.PatchRecs.begin(), catalogue.PatchRecs.end(),
                                      [](const TPatchRec& p) { return p.Pending; });
    if (anything) {
        try {
            results = Apply(catalogue, PathFromText(args.Firmware), questions, options);
        } catch (const std::exception& e) {
            ReportFailure(e, PathFromText(args.Firmware), ctx);
            return;
        }
    }

    bool all = true;
    for (std::size_t n = 0; n < plans.size(); ++n) all = EntryApplied(catalogue, set.Patches[n], plans[n]) && all;
    ctx.ExitCode = all ? kExitOk : kExitNotAllDone;
    if (args.DryRun) {
        PrintDryRun({catalogue, named, results, dryPlan, true, ctx.ExitCode}, false);
        return;
    }
    for (const int32_t index : named) {
        const auto it = std::find_if(results.begin(), results.end(), [&](const PatchApplyResult& r) { return r.PatchIndex == index; });
        const TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(index)];
        std::cout << (it == results.end() ? "already installed"
                      : it->Outcome == ApplyOutcome::Skipped ? "skipped"
                      : it->Outcome == ApplyOutcome::Failed ? "failed"
                      : it->OptionsOnly ? "options set" : "installed")
                  << ": " << Describe(catalogue, static_cast<std::size_t>(index));
        if (it != results.end() && it->Outcome == ApplyOutcome::Failed) std::cout << ": " << FailureLine(it->Failure, PathFromText(args.Firmware));
        if (it != results.end() && it->Outcome == ApplyOutcome::Skipped)
            std::cout << (it->Skip == SkipReason::UndoData ? " (undo data differ)"
                                                          : " (it would overwrite the bytes that identify the firmware)");
        if (!patch.Installed && it != results.end() && it->Outcome == ApplyOutcome::Written)
            std::cout << " (but the bytes read back do not show it installed)";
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
