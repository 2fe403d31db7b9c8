/*
 * Carries installed patches and their option values from one catalogue to another through JSON
 * text. On the way out, ExportPatchSet collects the set and PatchSetToJson writes it. On the way
 * in, ReadPatchSetFile checks and loads the file, PatchSetFromJson validates its shape,
 * ResolvePatchSet matches entries to patches and EntryApplied compares a plan with the catalogue.
 * Texts change between Windows-1251 and UTF-8 only at the JSON step. The catalogue is read but not
 * changed here; a plan's Shown list has the form that WriteOptions takes.
 */
#include "operations/patch_set.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "operations/patch_options.h"
#include "text/errors.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

using nlohmann::json;

using Where = SetFileError::Where;

// An absent optional field reads as empty text, but a field that is present must be a string even
// when optional: "title": null is refused. Entry 0 marks a field of the set itself.
std::string Text(const json& object, SetField field, bool required, std::size_t entry) {
    const auto it = object.find(SetFieldKey(field));
    if (it == object.end()) {
        if (required) throw SetFileError(SetFileFault::MissingField, {.Entry = entry, .Field = field});
        return {};
    }
    if (!it->is_string()) throw SetFileError(SetFileFault::FieldNotText, {.Entry = entry, .Field = field});
    return Utf8ToCp1251(it->get<std::string>());
}

// The line and column (from 1) of the character at byte offset `at` (from 1, as the JSON reader
// counts); past the end: just after the last character.
Where PlaceOf(const std::string& text, std::size_t at) {
    const std::size_t end = std::min(at == 0 ? 0 : at - 1, text.size());
    Where where;
    where.Line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++where.Line;
            lineStart = i + 1;
        }
    }
    where.Column = end - lineStart + 1;
    return where;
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
        // The test on found lets the first match in even when its version is empty, as "" is not
        // less than "". Versions compare as text, so "1.9" ranks above "1.10"; the strict
        // comparison keeps the earlier patch on a tie.
        if (found < 0 || best < version) {
            found = static_cast<int32_t>(i);
            best = version;
        }
    }
    return found;
}

}  // namespace

// Used for reading; PatchSetToJson spells the same keys itself, so a renamed key must change in
// both places.
const char* SetFieldKey(SetField field) noexcept {
    switch (field) {
    case SetField::Firmware: return "firmware";
    case SetField::Patches: return "patches";
    case SetField::Id: return "id";
    case SetField::Title: return "title";
    case SetField::Version: return "version";
    case SetField::Group: return "group";
    case SetField::Options: return "options";
    }
    return "";
}

// The tag holds the enumerator's number, 3 for NotJson, so inserting a fault renumbers those after
// it in logs.
SetFileError::SetFileError(SetFileFault fault, Where where)
    : TessolanError("set file fault " + std::to_string(static_cast<int>(fault))), m_fault(fault),
      m_where(std::move(where)) {}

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
        // Built from the same block as options, so both lists have one length and share the index
        // o.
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
        // Five pairs that each begin with a string become one JSON object under the library's
        // initializer-list rule, not an array of arrays.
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
        // The handlers go from specific to general: parse_error and out_of_range both derive from
        // json::exception, which would otherwise catch them first and lose the place or the kind
        // of fault.
        document = json::parse(utf8);
    } catch (const json::parse_error& e) {
        throw SetFileError(SetFileFault::NotJson, PlaceOf(utf8, e.byte));
    } catch (const json::out_of_range&) {
        // A number beyond what a double holds: well-formed, but no value can be made of it.
        throw SetFileError(SetFileFault::NumberOutOfRange);
    } catch (const json::exception&) {
        throw SetFileError(SetFileFault::NotJson);
    }
    if (!document.is_object()) throw SetFileError(SetFileFault::NotAnObject);
    PatchSet set;
    set.Firmware = Text(document, SetField::Firmware, false, 0);
    const auto patches = document.find(SetFieldKey(SetField::Patches));
    // An empty list passes and gives a set without patches.
    if (patches == document.end() || !patches->is_array()) throw SetFileError(SetFileFault::NoPatchList);
    for (std::size_t n = 0; n < patches->size(); ++n) {
        const json& item = (*patches)[n];
        const std::size_t number = n + 1;
        if (!item.is_object()) throw SetFileError(SetFileFault::EntryNotObject, {.Entry = number});
        SetEntry& entry = set.Patches.emplace_back();
        entry.Id = Text(item, SetField::Id, true, number);
        entry.Title = Text(item, SetField::Title, false, number);
        entry.Version = Text(item, SetField::Version, false, number);
        entry.Group = Text(item, SetField::Group, false, number);
        const auto options = item.find(SetFieldKey(SetField::Options));
        // The entry stays in the set with no options, which EntryApplied takes as asking only for
        // the patch to be installed.
        if (options == item.end()) continue;
        if (!options->is_object())
            throw SetFileError(SetFileFault::OptionsNotObject, {.Entry = number, .Field = SetField::Options});
        // Plain json keeps keys sorted, so options may arrive in another order than the file's;
        // ResolvePatchSet finds them by title, so order does not matter.
        for (const auto& [title, value] : options->items()) {
            if (!value.is_string())
                throw SetFileError(SetFileFault::OptionNotText,
                                   {.Entry = number, .Field = SetField::Options, .Option = Utf8ToCp1251(title)});
            entry.Options.push_back({Utf8ToCp1251(title), Utf8ToCp1251(value.get<std::string>())});
        }
    }
    return set;
}

PatchSet ReadPatchSetFile(const std::filesystem::path& file) {
    const auto refuse = [&](SetFileFault fault) {
        SetFileError error(fault);
        error.SetFile(file);
        return error;
    };
    std::error_code ec;
    // With an error code this does not throw: a missing or unreachable file passes both tests
    // below and is left for Open to report. Links are followed, so a link is judged by its target.
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) throw refuse(SetFileFault::Folder);
    // A pipe or a device could keep the reader waiting, or never end.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw refuse(SetFileFault::NotPlainFile);
    // The file opened is checked again, as it need not be the one looked at.
    InputFile in = InputFile::Open(file);
    // Tested before the buffer is allocated; a file of exactly the limit is still read.
    if (in.Size() > kMaxSetFileBytes) throw refuse(SetFileFault::TooLarge);
    std::string text(static_cast<std::size_t>(in.Size()), '\0');
    // Fewer bytes than Size() promised, as when the file shrinks meanwhile, is an error rather
    // than a shorter text.
    if (in.ReadAt(0, text.data(), text.size()) != text.size()) throw InOutError(kErrReadBeyondEnd);
    try {
        return PatchSetFromJson(text);
    } catch (SetFileError& e) {
        // Caught by reference, so the rethrown error is the same object, now with its file.
        e.SetFile(file);
        throw;
    }
}

std::vector<SetEntryPlan> ResolvePatchSet(const Catalogue& catalogue, const PatchSet& set) {
    std::vector<SetEntryPlan> plans;
    for (const SetEntry& entry : set.Patches) {
        // Added even when no patch is found, so plans[i] always belongs to set.Patches[i].
        SetEntryPlan& plan = plans.emplace_back();
        plan.PatchIndex = NewestWithId(catalogue, entry.Id);
        if (plan.PatchIndex < 0) {
            plan.Problems.push_back({SetProblem::Kind::NoPatch});
            continue;
        }
        const auto options = FirstBlockOptions(catalogue.PatchRecs[static_cast<std::size_t>(plan.PatchIndex)]);
        // Starts from what the catalogue shows now, so options the entry does not name keep their
        // present text.
        plan.Shown = OptionsShownValues(catalogue, plan.PatchIndex);
        for (const SetOption& wanted : entry.Options) {
            std::size_t o = 0;
            while (o < options.size() && options[o].Title != wanted.Title) ++o;
            if (o == options.size()) {
                plan.Problems.push_back({SetProblem::Kind::NoOption, wanted.Title});
                // A problem drops only this option; the rest are still resolved, so the plan lists
                // every problem of the entry.
                continue;
            }
            const TOptionsType& option = options[o];
            std::size_t j = 0;
            while (j < option.Names.size() && option.Names[j] != wanted.Value) ++j;
            if (j == option.Names.size()) {
                // A value exported as bytes (no name matched then) may have a name here.
                j = 0;
                // With Names "Off", "On" and Values "00", "0A", a wanted "0a" equals no name but
                // matches the second value, so j is 1 and "On" is planned.
                while (j < option.Values.size() && j < option.Names.size() &&
                       !EqualNoCase(option.Values[j], wanted.Value))
                    ++j;
            }
            // Covers a search that ran off the end and a name without a value: with three names
            // and two values, the third name gives j = 2 and is refused.
            if (j >= option.Names.size() || j >= option.Values.size()) {
                plan.Problems.push_back({SetProblem::Kind::NoValue, wanted.Title, wanted.Value});
                continue;
            }
            // The name is stored even after a match by bytes, because OptionWrites looks values up
            // by name.
            plan.Shown[o] = option.Names[j];
        }
    }
    return plans;
}

bool EntryApplied(const Catalogue& catalogue, const SetEntry& entry, const SetEntryPlan& plan) {
    // Must come first, as a PatchIndex of -1 cannot be used as an index below.
    if (plan.PatchIndex < 0 || !plan.Problems.empty()) return false;
    if (!catalogue.PatchRecs[static_cast<std::size_t>(plan.PatchIndex)].Installed) return false;
    // Shown differs from the catalogue's list only where the entry chose a value, so while the
    // catalogue is unchanged a mismatch means a chosen value is not yet in place.
    return entry.Options.empty() || OptionsShownValues(catalogue, plan.PatchIndex) == plan.Shown;
}

}  // namespace tessolan
