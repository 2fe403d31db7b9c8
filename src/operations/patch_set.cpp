#include "operations/patch_set.h"

#include <nlohmann/json.hpp>

#include "operations/patch_options.h"
#include "text/errors.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

using nlohmann::json;

[[noreturn]] void Shape(const std::string& what) {
    throw TessolanError("The set file has the wrong shape: " + what);
}

std::string Text(const json& object, const char* key, bool required, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) Shape(where + " has no \"" + key + "\"");
        return {};
    }
    if (!it->is_string()) Shape(where + ": \"" + key + "\" is not a text");
    return Utf8ToCp1251(it->get<std::string>());
}

// The patch with the id (as the catalogue compares ids) and the greatest version (as the obsolete
// test compares versions); the first such one on a tie.
int32_t NewestWithId(const Catalogue& catalogue, const std::string& id) {
    const std::string key = UpperText(id);
    int32_t found = -1;
    std::string best;
    for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
        const TPatchRec& patch = catalogue.PatchRecs[i];
        if (UpperText(patch.Id) != key) continue;
        const std::string version = UpperText(patch.Version);
        if (found < 0 || best < version) {
            found = static_cast<int32_t>(i);
            best = version;
        }
    }
    return found;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

PatchSet ExportPatchSet(const Catalogue& catalogue, const std::string& firmwareVersion) {
    PatchSet set;
    set.Firmware = firmwareVersion;
    for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
        const TPatchRec& patch = catalogue.PatchRecs[i];
        if (!patch.Installed) continue;
        SetEntry& entry = set.Patches.emplace_back();
        entry.Id = patch.Id;
        entry.Title = patch.Title;
        entry.Version = patch.Version;
        entry.Group = patch.Group;
        const auto options = FirstBlockOptions(patch);
        const std::vector<std::string> shown = OptionsShownValues(catalogue, static_cast<int32_t>(i));
        for (std::size_t o = 0; o < options.size(); ++o)
            entry.Options.push_back({options[o].Title, shown[o].empty() ? options[o].Current : shown[o]});
    }
    return set;
}

std::string PatchSetToJson(const PatchSet& set) {
    // Keys in the order written, so options read as the options page lists them.
    using ordered = nlohmann::ordered_json;
    ordered patches = ordered::array();
    for (const SetEntry& entry : set.Patches) {
        ordered options = ordered::object();
        for (const SetOption& option : entry.Options) options[Cp1251ToUtf8(option.Title)] = Cp1251ToUtf8(option.Value);
        patches.push_back({{"id", Cp1251ToUtf8(entry.Id)},
                           {"title", Cp1251ToUtf8(entry.Title)},
                           {"version", Cp1251ToUtf8(entry.Version)},
                           {"group", Cp1251ToUtf8(entry.Group)},
                           {"options", std::move(options)}});
    }
    ordered document = ordered::object();
    document["firmware"] = Cp1251ToUtf8(set.Firmware);
    document["patches"] = std::move(patches);
    return document.dump(2) + "\n";
}

PatchSet PatchSetFromJson(const std::string& utf8) {
    json document;
    try {
        document = json::parse(utf8);
    } catch (const json::out_of_range& e) {
        // A number beyond what a double holds: well-formed, but no value can be made of it.
        throw TessolanError(std::string("The set file has a number out of range: ") + e.what());
    } catch (const json::exception& e) {
        throw TessolanError(std::string("The set file is not valid JSON: ") + e.what());
    }
    if (!document.is_object()) Shape("it is not a JSON object");
    PatchSet set;
    set.Firmware = Text(document, "firmware", false, "the set");
    const auto patches = document.find("patches");
    if (patches == document.end() || !patches->is_array()) Shape("it has no list \"patches\"");
    for (std::size_t n = 0; n < patches->size(); ++n) {
        const json& item = (*patches)[n];
        const std::string where = "entry " + std::to_string(n + 1);
        if (!item.is_object()) Shape(where + " is not an object");
        SetEntry& entry = set.Patches.emplace_back();
        entry.Id = Text(item, "id", true, where);
        entry.Title = Text(item, "title", false, where);
        entry.Version = Text(item, "version", false, where);
        entry.Group = Text(item, "group", false, where);
        const auto options = item.find("options");
        if (options == item.end()) continue;
        if (!options->is_object()) Shape(where + ": \"options\" is not an object");
        for (const auto& [title, value] : options->items()) {
            if (!value.is_string()) Shape(where + ": the option \"" + Utf8ToCp1251(title) + "\" has no text value");
            entry.Options.push_back({Utf8ToCp1251(title), Utf8ToCp1251(value.get<std::string>())});
        }
    }
    return set;
}

PatchSet ReadPatchSetFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) throw TessolanError("The set file is a folder");
    // A pipe or a device could keep the reader waiting, or never end.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw TessolanError("The set file is not a plain file");
    // The file opened is checked again, as it need not be the one looked at.
    InputFile in = InputFile::Open(file);
    if (in.Size() > kMaxSetFileBytes)
        throw TessolanError("The set file is larger than " + std::to_string(kMaxSetFileBytes >> 20) + " MiB");
    std::string text(static_cast<std::size_t>(in.Size()), '\0');
    if (in.ReadAt(0, text.data(), text.size()) != text.size()) throw InOutError(kErrReadBeyondEnd);
    return PatchSetFromJson(text);
}

std::vector<SetEntryPlan> ResolvePatchSet(const Catalogue& catalogue, const PatchSet& set) {
    std::vector<SetEntryPlan> plans;
    for (const SetEntry& entry : set.Patches) {
        SetEntryPlan& plan = plans.emplace_back();
        plan.PatchIndex = NewestWithId(catalogue, entry.Id);
        if (plan.PatchIndex < 0) {
            plan.Problems.push_back("no patch with the id " + Quoted(entry.Id) + " has data for this firmware");
            continue;
        }
        const auto options = FirstBlockOptions(catalogue.PatchRecs[static_cast<std::size_t>(plan.PatchIndex)]);
        plan.Shown = OptionsShownValues(catalogue, plan.PatchIndex);
        for (const SetOption& wanted : entry.Options) {
            std::size_t o = 0;
            while (o < options.size() && options[o].Title != wanted.Title) ++o;
            if (o == options.size()) {
                plan.Problems.push_back("the patch has no option " + Quoted(wanted.Title));
                continue;
            }
            const TOptionsType& option = options[o];
            std::size_t j = 0;
            while (j < option.Names.size() && option.Names[j] != wanted.Value) ++j;
            if (j == option.Names.size()) {
                // A value exported as bytes (no name matched then) may have a name here.
                j = 0;
                while (j < option.Values.size() && j < option.Names.size() &&
                       !EqualNoCase(option.Values[j], wanted.Value))
                    ++j;
            }
            if (j >= option.Names.size() || j >= option.Values.size()) {
                plan.Problems.push_back("the option " + Quoted(wanted.Title) + " has no value " + Quoted(wanted.Value));
                continue;
            }
            plan.Shown[o] = option.Names[j];
        }
    }
    return plans;
}

bool EntryApplied(const Catalogue& catalogue, const SetEntry& entry, const SetEntryPlan& plan) {
    if (plan.PatchIndex < 0 || !plan.Problems.empty()) return false;
    if (!catalogue.PatchRecs[static_cast<std::size_t>(plan.PatchIndex)].Installed) return false;
    return entry.Options.empty() || OptionsShownValues(catalogue, plan.PatchIndex) == plan.Shown;
}

}  // namespace tessolan
