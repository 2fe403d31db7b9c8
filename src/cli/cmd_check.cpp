/*
 * Implements the check command, which reports for each named patch its state and what the firmware
 * holds at every place the patch writes. The names are first resolved to catalogue indexes, then
 * the session checks them in one call, and each result is printed as text or collected into a JSON
 * array. The results are matched to the patches by position, so the order of the resolved list
 * matters throughout.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

#include "analysis_json.h"
#include "cli_commands.h"
#include "messages.h"
#include "session/firmware_session.h"
#include "session/views.h"

namespace tessolan::cli {

namespace {

struct CheckArgs {
    std::string Firmware;
    std::vector<std::string> Patches;
    bool Json = false;
};

// Hex texts of icon sets run to kilobytes; the text report shows their start and their size.
std::string Shown(const std::string& hex) {
    // Counted in hex digits, two to a byte: a text of 40 digits is cut to its first 32 and
    // followed by "...(20 bytes)". An empty text becomes "-", so that its place in the line stays
    // visible.
    constexpr std::size_t kDigits = 32;
    if (hex.size() <= kDigits) return hex.empty() ? "-" : Out(hex);
    return Out(hex.substr(0, kDigits)) + Tr("...(%1 bytes)", {std::to_string(hex.size() / 2)});
}

// The index and the check must belong to the same patch, as the title and id come from the
// catalogue and the rest from the check. Patches in the way are given here as bare catalogue
// indexes, and hex texts in full, where the text report describes the patches and shortens the
// hex.
nlohmann::json CheckToJson(const Catalogue& catalogue, std::size_t index, const PatchCheck& check) {
    const TPatchRec& patch = catalogue.PatchRecs[index];
    nlohmann::json items = nlohmann::json::array();
    for (const ChangeCheck& item : check.Items) {
        items.push_back({{"offset", item.Change->Offset},
                         {"from", Out(item.Change->From)},
                         {"to", Out(item.Change->To)},
                         {"present", Out(item.Present)},
                         {"status", StatusName(item.Status)},
                         {"in_the_way", item.InTheWay}});
    }
    return {{"index", index},
            {"title", Out(patch.Title)},
            {"id", Out(patch.Id)},
            {"state", StateName(check.Summary.State)},
            {"patched", check.Summary.Patched},
            {"changes", check.Summary.Changes},
            {"items", std::move(items)}};
}

void PrintCheck(const Catalogue& catalogue, std::size_t index, const PatchCheck& check) {
    std::cout << Tr("%1: %2, %3 of %4 changes patched",
                    {Describe(catalogue, index), StateText(check.Summary.State), std::to_string(check.Summary.Patched),
                     std::to_string(check.Summary.Changes)})
              << '\n';
    for (const ChangeCheck& item : check.Items) {
        std::cout << "  "
                  << Tr("%1  from %2  to %3  present %4  %5",
                        {HexOffset(item.Change->Offset), Shown(item.Change->From), Shown(item.Change->To),
                         Shown(item.Present), StatusText(item.Status)});
        std::string inTheWay;
        // Joined with commas; when no patch is in the way the text stays empty and the phrase is
        // left out.
        for (const int32_t other : item.InTheWay)
            inTheWay += (inTheWay.empty() ? "" : ", ") + Describe(catalogue, static_cast<std::size_t>(other));
        if (!inTheWay.empty()) std::cout << ", " << Tr("in the way: %1", {inTheWay});
        std::cout << '\n';
    }
}

void RunCheck(const CheckArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    if (!LoadOrReport(session, PathFromText(args.Firmware), ctx)) return;
    const Catalogue& catalogue = session.Patches();
    std::vector<int32_t> named;
    // When a name is not accepted the run ends here, before a single patch is checked.
    if (!ResolvePatches(catalogue, args.Patches, ctx, named)) return;

    const std::vector<PatchCheck> checks = session.Check(named);
    nlohmann::json out = nlohmann::json::array();
    // checks[n] answers named[n], not catalogue entry n: for the names 7 and 2, checks[0] is about
    // patch 7.
    for (std::size_t n = 0; n < named.size(); ++n) {
        const auto index = static_cast<std::size_t>(named[n]);
        const PatchCheck& check = checks[n];
        if (args.Json)
            out.push_back(CheckToJson(catalogue, index, check));
        else
            PrintCheck(catalogue, index, check);
    }
    // Printed once after the loop, so that the output is a single JSON array even for one patch.
    if (args.Json) std::cout << out.dump(2) << '\n';
}

}  // namespace

void RegisterCheck(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("check", "Show, per patch, its state and what the firmware holds where each of "
                                            "its changes writes");
    auto args = std::make_shared<CheckArgs>();
    sub->add_option("FIRMWARE", args->Firmware, "Firmware file")->required();
    // Bound to a vector, so one or more patches can follow the firmware; required refuses an empty
    // list.
    sub->add_option("PATCH", args->Patches, "Catalogue index, id or title of a patch")->required();
    sub->add_flag("--json", args->Json, "Print JSON");
    AddAppDirOption(*sub, ctx);
    sub->callback([args, &ctx] { RunCheck(*args, ctx); });
}

}  // namespace tessolan::cli
