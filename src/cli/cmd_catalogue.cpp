/*
 * Registers the list and tree commands, which load a firmware's catalogue and print it as flat
 * rows or as an indented hierarchy. Registration only binds options to an argument struct; the
 * work happens in the callback, which creates a session, loads the firmware and hands the
 * session's data to a printer. If loading fails, the printers are not reached. Both commands
 * switch to JSON with the same flag.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

#include "analysis_json.h"
#include "cli_commands.h"
#include "patch_json.h"
#include "session/firmware_session.h"
#include "session/views.h"
#include "text/text_utils.h"

namespace tessolan::cli {

namespace {

struct CatalogueArgs {
    std::string Firmware;
    bool Json = false;
};

void PrintList(const CatalogueArgs& args, FirmwareSession& session) {
    const Catalogue& catalogue = session.Patches();
    const std::string& version = session.Identity().Version;
    // This and the summaries are read below with the position in PatchRecs, so both must keep the
    // catalogue's order and have an entry for every patch.
    const std::vector<bool> obsolete = session.Obsolete();
    const std::vector<PatchSummary> summaries = session.Summaries();
    if (args.Json) {
        // The patch count is passed along with the conflicts because the result is indexed per
        // patch, including patches that take part in no conflict.
        const auto partners = ConflictPartners(session.Conflicts(), catalogue.PatchRecs.size());
        nlohmann::json patches = nlohmann::json::array();
        for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
            nlohmann::json record = PatchToJson(catalogue.PatchRecs[i]);
            record["index"] = i;
            // Indexing a vector<bool> gives a proxy object; the cast hands the JSON library a
            // plain bool.
            record["obsolete"] = static_cast<bool>(obsolete[i]);
            AddAnalysis(record, summaries[i], partners[i]);
            patches.push_back(std::move(record));
        }
        const nlohmann::json out{{"firmware", args.Firmware}, {"version", Out(version)}, {"patches", patches}};
        std::cout << out.dump(2) << '\n';
        return;
    }
    for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
        const TPatchRec& p = catalogue.PatchRecs[i];
        // The number in the first column is the position in PatchRecs, which FindPatch accepts as
        // the name of a patch.
        std::cout << i << '\t' << ListStateColumn(summaries[i]) << '\t' << (obsolete[i] ? "yes" : "no") << '\t'
                  << Out(p.Group) << '\t' << Out(p.Title) << '\t' << Out(p.Version) << '\n';
    }
}

nlohmann::json NodeToJson(const TreeNode& node) {
    // Made an array before the loop, so that a leaf gets an empty "children" list and not null.
    nlohmann::json children = nlohmann::json::array();
    for (const auto& child : node.Children) children.push_back(NodeToJson(*child));
    return {{"text", Out(node.Text)}, {"PatchIndex", node.PatchIndex}, {"OwnerPatch", node.OwnerPatch},
            {"IconNo", node.IconNo},  {"HasOptions", node.HasOptions}, {"children", std::move(children)}};
}

void PrintIndented(const TreeNode& node, int depth) {
    // Two spaces per level: a node at depth 3 is indented by six.
    std::cout << std::string(static_cast<std::size_t>(2 * depth), ' ') << Out(node.Text) << '\n';
    for (const auto& child : node.Children) PrintIndented(*child, depth + 1);
}

// The options write into args during parsing, so args must live longer than this call. The
// subcommand is returned for the caller to attach its callback.
CLI::App* AddCommand(CLI::App& app, const char* name, const char* help, CatalogueArgs& args, Context& ctx) {
    auto* sub = app.add_subcommand(name, help);
    sub->add_option("FIRMWARE", args.Firmware, "Firmware file")->required();
    sub->add_flag("--json", args.Json, "Print JSON");
    AddAppDirOption(*sub, ctx);
    return sub;
}

void RunList(const CatalogueArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    if (LoadOrReport(session, PathFromText(args.Firmware), ctx)) PrintList(args, session);
}

void RunTree(const CatalogueArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    if (!LoadOrReport(session, PathFromText(args.Firmware), ctx)) return;
    const Catalogue& catalogue = session.Patches();
    if (args.Json)
        std::cout << NodeToJson(*catalogue.RootNode).dump(2) << '\n';
    else
        PrintIndented(*catalogue.RootNode, 0);
}

}  // namespace

void RegisterCatalogueCommands(CLI::App& app, Context& ctx) {
    // The callback holds a copy of this pointer, which keeps the struct alive after registration
    // returns. The context is captured by reference and must outlive the parse.
    auto listArgs = std::make_shared<CatalogueArgs>();
    AddCommand(app, "list",
               "Build the catalogue for the firmware and print every patch: index, installed, obsolete, "
               "group, title, version",
               *listArgs, ctx)
        ->callback([listArgs, &ctx] { RunList(*listArgs, ctx); });

    auto treeArgs = std::make_shared<CatalogueArgs>();
    AddCommand(app, "tree", "Build the catalogue for the firmware and print the patch tree", *treeArgs, ctx)
        ->callback([treeArgs, &ctx] { RunTree(*treeArgs, ctx); });
}

}  // namespace tessolan::cli
