/*
 * Runs install and remove, one procedure steered by a flag fixed at registration. CLI11 fills a
 * shared argument struct, and the callback hands it to the run. The run loads the firmware,
 * resolves and marks the named patches, applies what is pending, releases the firmware and only
 * then prints the outcome. A step that fails ends the run early with the exit code it has set.
 * Otherwise the code comes from the patches' final state in the catalogue, not from the list of
 * results.
 */
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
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
#include "session/views.h"

namespace tessolan::cli {

namespace {

struct ApplyArgs {
    std::string Firmware;
    std::vector<std::string> Patches;
    bool Force = false;
    bool DryRun = false;
    bool Json = false;  // with DryRun only
};

// The named patches, each once, in the order first named; false (exit 2) when a name fails.
bool ResolveNamed(const Catalogue& catalogue, const ApplyArgs& args, Context& ctx, std::vector<int32_t>& named) {
    // Duplicates can be seen only after resolving, since an index and a title may name the same
    // patch: indices 4, 2, 4 become 4, 2.
    std::vector<int32_t> all;
    if (!ResolvePatches(catalogue, args.Patches, ctx, all)) return false;
    named.clear();
    for (const int32_t index : all)
        if (std::find(named.begin(), named.end(), index) == named.end()) named.push_back(index);
    return true;
}

// 0 when every named patch ends in the wanted state.
int ExitCodeFor(const Catalogue& catalogue, const std::vector<int32_t>& named, bool install) {
    const bool allWanted = std::all_of(named.begin(), named.end(), [&](int32_t index) {
        return InWantedState(catalogue.PatchRecs[static_cast<std::size_t>(index)], install);
    });
    return allWanted ? kExitOk : kExitNotAllDone;
}

// One line per result.
void ReportResults(const Catalogue& catalogue, const std::vector<PatchApplyResult>& results, bool install,
                   const std::filesystem::path& firmware) {
    for (const PatchApplyResult& result : results)
        std::cout << OutcomeLine(result, catalogue, install, firmware) << '\n';
}

void RunApply(const ApplyArgs& args, bool install, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    const std::filesystem::path firmware = PathFromText(args.Firmware);
    if (!LoadOrReport(session, firmware, ctx)) return;
    // A reference into the session, read again after Apply and after the release, so the session
    // must live to the end of this function.
    const Catalogue& catalogue = session.Patches();
    std::vector<int32_t> named;
    if (!ResolveNamed(catalogue, args, ctx, named)) return;

    const NamedMarks marks = session.MarkNamed(named, install);
    if (!args.DryRun)
        for (const int32_t index : marks.AlreadyDone)
            std::cout << Tr("skipped: %1 (%2)", {Describe(catalogue, static_cast<std::size_t>(index)),
                                                 install ? Tr("already installed") : Tr("already removed")})
                      << '\n';
    // In a dry run the questions stay quiet, as PrintDryRun receives them with their answers
    // through Asked(). Printing them here as well would put stray lines before the JSON.
    CliQuestions questions(args.Force, args.DryRun);
    ActionResult result;
    // With nothing pending, Apply is skipped and result stays empty, but the release and the exit
    // code still follow. Naming only patches that are already installed therefore ends install
    // with 0.
    if (AnyPending(catalogue)) {
        ApplyOptions options;
        options.RemovePresent = marks.RemovePresent;
        try {
            result = session.Apply(questions, std::move(options), args.DryRun);
        } catch (const std::exception& e) {
            ReportFailure(e, firmware, ctx);
            return;
        }
    }
    TellHistoryKept(result.HistoryKept.Read);
    // The release comes before the report: if the last flush fails, no result line is printed and
    // the exit code stays at failure.
    if (!ReleaseOrReport(session, ctx)) return;
    // Set before the dry-run report, which takes the code as one of its values.
    ctx.ExitCode = ExitCodeFor(catalogue, named, install);
    if (args.DryRun)
        PrintDryRun({catalogue, named, result.Patches, result.Plan, questions.Asked(), install, ctx.ExitCode,
                     session.ConflictsAmong(named)},
                    args.Json);
    else
        ReportResults(catalogue, result.Patches, install, firmware);
}

void RegisterApply(CLI::App& app, Context& ctx, const char* name, const char* help, bool install) {
    auto* sub = app.add_subcommand(name, help);
    // The options keep references to these fields and the callback runs after this function has
    // returned. Its copy of the shared pointer keeps the struct alive until then; ctx is held by
    // reference and must outlive app.
    auto args = std::make_shared<ApplyArgs>();
    sub->add_option("FIRMWARE", args->Firmware, "Firmware file")->required();
    sub->add_option("PATCH", args->Patches, "Catalogue index, id or title of a patch")->required();
    sub->add_flag("--force", args->Force,
                  "Answer Yes to the questions: undo data that differ from the firmware, a patch over the bytes "
                  "that identify the firmware");
    auto* dryRun = sub->add_flag("--dry-run", args->DryRun,
                                 "Write nothing: print what would be written, the questions with the answers "
                                 "that would be given, the conflicts among the named patches and the exit code");
    // With needs, CLI11 refuses --json without --dry-run, so the run never has to handle that
    // pair.
    sub->add_flag("--json", args->Json, "With --dry-run: print the plan as JSON")->needs(dryRun);
    AddAppDirOption(*sub, ctx);
    sub->callback([args, install, &ctx] { RunApply(*args, install, ctx); });
}

}  // namespace

void RegisterApplyCommands(CLI::App& app, Context& ctx) {
    RegisterApply(app, ctx, "install", "Install patches into the firmware", true);
    RegisterApply(app, ctx, "remove", "Remove patches from the firmware", false);
}

}  // namespace tessolan::cli
