/*
 * Implements install, remove and options, along with the lookup that turns a user's text into a
 * catalogue index. install and remove share one path: load the catalogue, resolve the names, mark
 * the patches to change as pending, let Apply write them, then report each result and derive the
 * exit code from the state the patches ended in. options lists a patch's options, after first
 * writing any values chosen with --set. Writing starts only after all the names, or all the --set
 * texts, have been accepted.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli_commands.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_id.h"
#include "firmware/journal.h"
#include "operations/apply.h"
#include "operations/patch_options.h"
#include "text/text_utils.h"

namespace tessolan::cli {

namespace {

std::string Describe(const Catalogue& catalogue, std::size_t index) {
    return "[" + std::to_string(index) + "] " + Out(catalogue.PatchRecs[index].Title);
}

}  // namespace

// Returns the index of the one patch that fits the name, or -1 after telling on standard error why
// there is none. A name that fits several patches is refused with a list of them, so that no patch
// is picked by chance.
int32_t FindPatch(const Catalogue& catalogue, const std::string& name) {
    // Ids and titles are compared in the catalogue's own code page. The index is compared with the
    // name as typed.
    const std::string text = Utf8ToCp1251(name);
    const std::string upper = UpperText(text);
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
        const TPatchRec& patch = catalogue.PatchRecs[i];
        // The index must be written plainly: "7" fits patch 7 but "07" does not. Ids ignore case,
        // titles do not. A patch that fits in more than one way is added once, but "3" can be the
        // index of one patch and the id of another, and is then ambiguous.
        if (name == std::to_string(i) || UpperText(patch.Id) == upper || patch.Title == text) matches.push_back(i);
    }
    if (matches.size() == 1) return static_cast<int32_t>(matches.front());
    if (matches.empty()) {
        std::cerr << "No patch is named \"" << name << "\" (give an index, an id or a title)\n";
    } else {
        std::cerr << "Several patches are named \"" << name << "\":\n";
        for (std::size_t i : matches) {
            const TPatchRec& patch = catalogue.PatchRecs[i];
            std::cerr << "  " << Describe(catalogue, i) << " (id " << Out(patch.Id) << ", version " << Out(patch.Version)
                      << ")\n";
        }
    }
    return -1;
}

namespace {

// The questions answered by --force, printed so the user sees what was decided.
class CliQuestions : public ApplyQuestions {
public:
    explicit CliQuestions(bool force) : m_force(force) {}
    bool AskContinueInstall(const std::string& text) override { return Answer(text); }
    bool AskOverwriteIdentification(const std::string& text) override { return Answer(text); }
    void ReportFailure(const std::string&) override {}  // each result is printed after the Apply
    void ReportRecovery(const RecoveryReport& report) override { std::cerr << RecoveryLine(report) << '\n'; }

private:
    // Prints the question together with the answer and returns that answer. Both kinds of question
    // get the same one, so --force cannot allow one and refuse the other.
    bool Answer(const std::string& text) const {
        std::string shown = Out(text);
        // Turns each CR LF into LF. Erasing one character at pos removes the CR and leaves pos on
        // the LF, from where the search goes on.
        for (auto pos = shown.find("\r\n"); pos != std::string::npos; pos = shown.find("\r\n", pos)) shown.erase(pos, 1);
        std::cout << shown << (m_force ? " Yes (--force)\n" : " No (use --force to answer Yes)\n");
        return m_force;
    }
    bool m_force;
};

struct ApplyArgs {
    std::string Firmware;
    std::vector<std::string> Patches;
    bool Force = false;
};

// Handles both directions: install is the state each named patch should end up in, true for
// installed and false for removed.
void RunApply(const ApplyArgs& args, bool install, Context& ctx) {
    Catalogue catalogue;
    FirmwareIdentity identity;
    if (!LoadCatalogue(PathFromText(args.Firmware), ctx, catalogue, identity)) return;

    std::vector<int32_t> named;
    for (const std::string& name : args.Patches) {
        const int32_t index = FindPatch(catalogue, name);
        // One unknown or ambiguous name ends the command here, before any patch is marked or
        // written.
        if (index < 0) {
            ctx.ExitCode = kExitUsage;
            return;
        }
        // The same patch can be named twice, say by index and by title; it is kept once, at the
        // place of its first mention.
        if (std::find(named.begin(), named.end(), index) == named.end()) named.push_back(index);
    }

    const char* done = install ? "installed" : "removed";
    // Only decides whether Apply is called at all. What Apply has to do is carried by the Pending
    // flags in the catalogue and by options.RemovePresent.
    std::set<int32_t> toApply;
    ApplyOptions options;
    options.Id = identity.Id;
    for (int32_t index : named) {
        // A reference into the catalogue, since Pending must be set on the entry that Apply will
        // see.
        TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(index)];
        if (patch.Installed != install) {
            patch.Pending = true;
            toApply.insert(index);
        } else if (!install && CountPresentChanges(patch) > 0) {
            // Not installed, yet some of its changes are: those are taken off too.
            patch.Pending = true;
            toApply.insert(index);
            // Pending on a patch that is not installed is also how an install is marked above. The
            // entry in this list is what tells the removal of leftover changes apart from it.
            options.RemovePresent.push_back(index);
        } else {
            // Patches already in the wanted state are left unmarked and do not count against the
            // exit code.
            std::cout << "skipped: " << Describe(catalogue, static_cast<std::size_t>(index)) << " (already " << done << ")\n";
        }
    }

    std::vector<PatchApplyResult> results;
    CliQuestions questions(args.Force);
    // With nothing to change, Apply is not called and results stays empty, so only the exit code
    // remains to be settled.
    if (!toApply.empty()) {
        try {
            // An exception ends the whole run with kExitFailure; a failure of a single patch comes
            // back as its result and is printed below with the others.
            results = Apply(catalogue, PathFromText(args.Firmware), questions, options);
        } catch (const std::exception& e) {
            std::cerr << FailureTextToUtf8(e.what()) << '\n';
            ctx.ExitCode = kExitFailure;
            return;
        }
    }

    // Wanted: installed, or removed with none of its changes left present.
    const auto inWantedState = [&](const TPatchRec& patch) {
        // The extra test matters for a removal: a patch with 2 of its 5 changes still present is
        // not installed, yet it does not count as removed.
        return patch.Installed == install && (install || CountPresentChanges(patch) == 0);
    };
    for (const PatchApplyResult& result : results) {
        const auto index = static_cast<std::size_t>(result.PatchIndex);
        const TPatchRec& patch = catalogue.PatchRecs[index];
        switch (result.Outcome) {
        case ApplyOutcome::Written:
            std::cout << done << ": " << Describe(catalogue, index);
            // A negative count means there is nothing to say about a partial install. With 2 and 5
            // the note reads "was partly installed: 2 of 5 changes".
            if (result.PresentChanges >= 0)
                std::cout << " (was partly installed: " << result.PresentChanges << " of " << result.TotalChanges
                          << " changes)";
            // A written outcome is not taken as proof: the patch's state in the catalogue is
            // tested again, and a mismatch is added to the line.
            if (!inWantedState(patch)) std::cout << " (but the bytes read back do not show it " << done << ")";
            std::cout << '\n';
            break;
        case ApplyOutcome::Skipped:
            std::cout << "skipped: " << Describe(catalogue, index)
                      << (result.Skip == SkipReason::UndoData ? " (undo data differ)\n"
                                                              : " (it would overwrite the bytes that identify the firmware)\n");
            break;
        case ApplyOutcome::Failed:
            std::cout << "failed: " << Describe(catalogue, index) << ": " << Out(WriteFailedText(patch)) << ' '
                      << Out(result.Failure) << '\n';
            break;
        }
    }

    // Goes over the named patches and not over the results, so that those skipped as already done
    // count as well. Installing a patch that is already there therefore ends with kExitOk, while a
    // declined question leaves its patch unwanted and gives kExitNotAllDone.
    bool allWanted = true;
    for (int32_t index : named) allWanted = allWanted && inWantedState(catalogue.PatchRecs[static_cast<std::size_t>(index)]);
    ctx.ExitCode = allWanted ? kExitOk : kExitNotAllDone;
}

void RegisterApply(CLI::App& app, Context& ctx, const char* name, const char* help, bool install) {
    auto* sub = app.add_subcommand(name, help);
    auto args = std::make_shared<ApplyArgs>();
    sub->add_option("FIRMWARE", args->Firmware, "Firmware file")->required();
    sub->add_option("PATCH", args->Patches, "Catalogue index, id or title of a patch")->required();
    sub->add_flag("--force", args->Force,
                  "Answer Yes to the questions: undo data that differ from the firmware, a patch over the bytes "
                  "that identify the firmware");
    AddAppDirOption(*sub, ctx);
    // The direction is copied into the callback, so the two commands registered through this
    // function each keep their own.
    sub->callback([args, install, &ctx] { RunApply(*args, install, ctx); });
}

struct OptionsArgs {
    std::string Firmware;
    std::string Patch;
    std::vector<std::string> Sets;
    bool Json = false;
};

// shown[i] must belong to option i of the patch's first data entry, the only entry read here. Each
// option is printed with the chosen value first and its Current text beside it.
void PrintOptions(const TPatchRec& patch, const std::vector<std::string>& shown, bool json) {
    // Stands in for the options of a patch without data, so that such a patch prints an empty
    // list. It has to live as long as the reference below.
    const std::vector<TOptionsType> none;
    const auto& options = patch.Data.empty() ? none : patch.Data.front().Options;
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = 0; i < options.size(); ++i) {
            const TOptionsType& option = options[i];
            nlohmann::json choices = nlohmann::json::array();
            // Names and values are paired by position. If there are fewer values than names, the
            // names left over get an empty value.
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
bool ApplySet(const std::vector<TOptionsType>& options, const std::string& set, std::vector<std::string>& shown) {
    // A title may itself contain '='. For "A=B=C" the first try is title "A" with name "B=C"; if
    // no option is called "A", the next is title "A=B" with name "C".
    for (auto pos = set.find('='); pos != std::string::npos; pos = set.find('=', pos + 1)) {
        const std::string title = Utf8ToCp1251(set.substr(0, pos));
        const std::string name = Utf8ToCp1251(set.substr(pos + 1));
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i].Title != title) continue;
            // Once a title fits, its option decides: an unknown value name is an error, and no
            // later '=' is tried.
            if (std::find(options[i].Names.begin(), options[i].Names.end(), name) == options[i].Names.end()) {
                std::cerr << "The option \"" << Out(title) << "\" has no value named \"" << Out(name) << "\"\n";
                return false;
            }
            // Changes only the list in memory. The firmware is written later, when every --set
            // text has been accepted.
            shown[i] = name;
            return true;
        }
    }
    std::cerr << "No option is named in \"" << set << "\" (give TITLE=NAME)\n";
    return false;
}

void RunOptions(const OptionsArgs& args, Context& ctx) {
    Catalogue catalogue;
    FirmwareIdentity identity;
    if (!LoadCatalogue(PathFromText(args.Firmware), ctx, catalogue, identity)) return;
    const int32_t index = FindPatch(catalogue, args.Patch);
    if (index < 0) {
        ctx.ExitCode = kExitUsage;
        return;
    }
    const TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(index)];
    // Starts from the values shown now, so that options not mentioned in --set are passed to
    // WriteOptions unchanged.
    std::vector<std::string> shown = OptionsShownValues(catalogue, index);
    if (!args.Sets.empty()) {
        const auto& options = patch.Data.front().Options;
        // Taken in the order given, so the last one wins when a title is repeated. One bad text
        // ends the command before anything is written.
        for (const std::string& set : args.Sets) {
            if (!ApplySet(options, set, shown)) {
                ctx.ExitCode = kExitUsage;
                return;
            }
        }
        try {
            // All choices go out in a single call, not one call per --set.
            const RecoveryReport recovery = WriteOptions(catalogue, PathFromText(args.Firmware), index, shown);
            // The line can be empty, and then nothing is printed about a recovery.
            if (const std::string line = RecoveryLine(recovery); !line.empty()) std::cerr << line << '\n';
        } catch (const std::exception& e) {
            std::cerr << FailureTextToUtf8(e.what()) << '\n';
            ctx.ExitCode = kExitFailure;
            return;
        }
    }
    // Also runs after a write, and then lists the new choices. The patch is a reference into the
    // catalogue, so its Current texts are those the catalogue holds after the write.
    PrintOptions(patch, shown, args.Json);
}

void RegisterOptions(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("options", "List a patch's options, or set them with --set and write them");
    auto args = std::make_shared<OptionsArgs>();
    sub->add_option("FIRMWARE", args->Firmware, "Firmware file")->required();
    // Bound to a single string: options works on one patch at a time, unlike install and remove.
    sub->add_option("PATCH", args->Patch, "Catalogue index, id or title of a patch")->required();
    // Bound to a vector, so the option can be repeated to set several titles. Left out, the vector
    // is empty and the command only lists.
    sub->add_option("--set", args->Sets, "TITLE=NAME: choose the value NAME for the option TITLE");
    sub->add_flag("--json", args->Json, "Print the options as JSON");
    AddAppDirOption(*sub, ctx);
    sub->callback([args, &ctx] { RunOptions(*args, ctx); });
}

}  // namespace

void RegisterOperationCommands(CLI::App& app, Context& ctx) {
    // The last argument is the only difference in behaviour between the two commands; the
    // arguments, --force and the reporting are shared.
    RegisterApply(app, ctx, "install", "Install patches into the firmware", true);
    RegisterApply(app, ctx, "remove", "Remove patches from the firmware", false);
    RegisterOptions(app, ctx);
}

}  // namespace tessolan::cli
