/*
 * Implements the conflicts command, which loads the firmware's catalogue and prints the pairs of
 * conflicting patches the session found. The exit code carries the answer as well, so a script can
 * test for conflicts without reading the output.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

#include "analysis_json.h"
#include "cli_commands.h"
#include "session/firmware_session.h"
#include "session/views.h"

namespace tessolan::cli {

namespace {

struct ConflictsArgs {
    std::string Firmware;
    bool Json = false;
};

void RunConflicts(const ConflictsArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    if (!LoadOrReport(session, PathFromText(args.Firmware), ctx)) return;
    const Catalogue& catalogue = session.Patches();
    const std::vector<PatchConflict>& conflicts = session.Conflicts();
    if (args.Json) {
        nlohmann::json out = nlohmann::json::array();
        // Without conflicts this form still prints an empty array, while the text form prints
        // nothing.
        for (const PatchConflict& conflict : conflicts) out.push_back(ConflictToJson(conflict));
        std::cout << out.dump(2) << '\n';
    } else {
        for (const PatchConflict& conflict : conflicts) {
            std::cout << conflict.A << '\t' << conflict.B << '\t' << KindName(conflict.Kind) << '\t';
            // Offsets are parted by spaces and the columns by tabs, so a pair with several offsets
            // still has the same number of columns.
            for (std::size_t i = 0; i < conflict.Offsets.size(); ++i)
                std::cout << (i == 0 ? "" : " ") << HexOffset(conflict.Offsets[i]);
            std::cout << '\t' << Out(catalogue.PatchRecs[static_cast<std::size_t>(conflict.A)].Title) << '\t'
                      << Out(catalogue.PatchRecs[static_cast<std::size_t>(conflict.B)].Title) << '\n';
        }
    }
    // Set for both output forms, and only after a successful load, so a load failure is not turned
    // into "no conflicts".
    ctx.ExitCode = conflicts.empty() ? kExitOk : kExitConflicts;
}

}  // namespace

void RegisterConflicts(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("conflicts", "List every pair of patches that write the same bytes differently, or "
                                                "write bytes another's undo data expect");
    auto args = std::make_shared<ConflictsArgs>();
    sub->add_option("FIRMWARE", args->Firmware, "Firmware file")->required();
    sub->add_flag("--json", args->Json, "Print JSON");
    AddAppDirOption(*sub, ctx);
    sub->callback([args, &ctx] { RunConflicts(*args, ctx); });
}

}  // namespace tessolan::cli
