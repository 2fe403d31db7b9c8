/*
 * Lists the options of one patch and, when --set is given, writes new choices into the firmware
 * first. The callback loads the firmware, resolves the patch to a catalogue index and fetches a
 * vector of values that runs parallel to the patch's options. Each --set replaces one slot of that
 * vector, and the vector is then written in a single call and printed. A failure at any step ends
 * the command before the listing, so a printed list means the steps before it succeeded.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "messages.h"
#include "session/firmware_session.h"
#include "session/views.h"
#include "text/text_utils.h"

namespace tessolan::cli {

namespace {

struct OptionsArgs {
    std::string Firmware;
    std::string Patch;
    std::vector<std::string> Sets;
    bool Json = false;
};

// The vector shown must have one entry per option, since it is read by the option's index without
// a check. With no options the JSON form prints an empty array and the text form prints nothing.
void PrintOptions(const TPatchRec& patch, const std::vector<std::string>& shown, bool json) {
    const auto options = FirstBlockOptions(patch);
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = 0; i < options.size(); ++i) {
            const TOptionsType& option = options[i];
            nlohmann::json choices = nlohmann::json::array();
            // Values may be shorter than Names: with three names and two values, the third choice
            // is printed with an empty value.
            for (std::size_t j = 0; j < option.Names.size(); ++j)
                choices.push_back({{"name", Out(option.Names[j])},
                                   {"value", j < option.Values.size() ? Out(option.Values[j]) : std::string()}});
            list.push_back({{"title", Out(option.Title)},
                            {"value", Out(shown[i])},
                            {"current", Out(option.Current)},
                            {"choices", choices}});
        }
        std::cout << list.dump(2) << '\n';
        return;
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
        const TOptionsType& option = options[i];
        std::cout << Out(option.Title) << " = " << Out(shown[i]) << " [" << Out(option.Current) << "]\n";
        for (std::size_t j = 0; j < option.Names.size(); ++j)
            std::cout << "  " << Out(option.Names[j]) << " = "
                      << (j < option.Values.size() ? Out(option.Values[j]) : std::string()) << '\n';
    }
}

// Sets shown[i] from TITLE=NAME, the title being the first '=' split that names an option.
bool ApplySet(std::span<const TOptionsType> options, const std::string& set, std::vector<std::string>& shown) {
    // A title may itself contain '=', so each split is tried from the left. "A=B=C" is first read
    // as title "A" with name "B=C"; if no option is titled "A", it is read as title "A=B" with
    // name "C".
    for (auto pos = set.find('='); pos != std::string::npos; pos = set.find('=', pos + 1)) {
        // Record texts are compared in CP1251, so both halves are converted from the command
        // line's UTF-8 first.
        const std::string title = Utf8ToCp1251(set.substr(0, pos));
        const std::string name = Utf8ToCp1251(set.substr(pos + 1));
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i].Title != title) continue;
            // A matching title settles the split: an unknown name is refused here and no later '='
            // is tried.
            if (std::find(options[i].Names.begin(), options[i].Names.end(), name) == options[i].Names.end()) {
                std::cerr << Tr("The option \"%1\" has no value named \"%2\"", {Out(title), Out(name)}) << '\n';
                return false;
            }
            // When the same title is given twice, the later --set replaces the earlier one.
            shown[i] = name;
            return true;
        }
    }
    std::cerr << Tr("No option is named in \"%1\" (give TITLE=NAME)", {set}) << '\n';
    return false;
}

void RunOptions(const OptionsArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    if (!LoadOrReport(session, PathFromText(args.Firmware), ctx)) return;
    const Catalogue& catalogue = session.Patches();
    std::vector<int32_t> named;
    if (!ResolvePatches(catalogue, {args.Patch}, ctx, named)) return;
    const int32_t index = named.front();
    const TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(index)];
    std::vector<std::string> shown = OptionsShownValues(catalogue, index);
    if (!args.Sets.empty()) {
        const auto options = FirstBlockOptions(patch);
        for (const std::string& set : args.Sets) {
            // Every --set is checked before WriteOptions runs, so one bad argument leaves the
            // firmware unwritten even when earlier ones were good.
            if (!ApplySet(options, set, shown)) {
                ctx.ExitCode = kExitUsage;
                return;
            }
        }
        try {
            TellHistoryKept(session.WriteOptions(index, shown).HistoryKept.Read);
        } catch (const std::exception& e) {
            ReportFailure(e, PathFromText(args.Firmware), ctx);
            return;
        }
        if (!ReleaseOrReport(session, ctx)) return;
    }
    PrintOptions(patch, shown, args.Json);
}

}  // namespace

void RegisterOptions(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("options", "List a patch's options, or set them with --set and write them");
    // CLI11 stores references to these fields and fills them during parsing, after this function
    // has returned. The callback's copy of the shared pointer keeps them alive until then; ctx is
    // held by reference and must outlive the app.
    auto args = std::make_shared<OptionsArgs>();
    sub->add_option("FIRMWARE", args->Firmware, "Firmware file")->required();
    sub->add_option("PATCH", args->Patch, "Catalogue index, id or title of a patch")->required();
    sub->add_option("--set", args->Sets, "TITLE=NAME: choose the value NAME for the option TITLE");
    sub->add_flag("--json", args->Json, "Print the options as JSON");
    AddAppDirOption(*sub, ctx);
    sub->callback([args, &ctx] { RunOptions(*args, ctx); });
}

}  // namespace tessolan::cli
