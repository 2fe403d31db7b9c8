/*
 * Translates between the hex text an option holds and the names shown for it, and writes chosen
 * values to the firmware. A list of shown names runs parallel to the options of the patch's first
 * data block, so position alone ties a name to its option. OptionsDiffer and OptionWrites take
 * such a list back, and WriteOptions turns it into one journaled write. The state they share is
 * Current in the catalogue, which WriteOptions changes only after the write has succeeded.
 */
#include "operations/patch_options.h"

#include <algorithm>
#include <utility>

#include "firmware/firmware_file.h"
#include "firmware/hex_bytes.h"
#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan {

namespace {

// Index of the value a shown name stands for: the first equal name; npos when none (or when the
// patch file gave the name no value).
std::size_t NamedValue(const TOptionsType& option, const std::string& shown) {
    const auto it = std::find(option.Names.begin(), option.Names.end(), shown);
    const auto j = static_cast<std::size_t>(it - option.Names.begin());
    return j < option.Values.size() ? j : std::string::npos;
}

}  // namespace

std::vector<std::string> OptionsShownValues(const Catalogue& catalogue, int32_t patchIndex) {
    const auto options = FirstBlockOptions(catalogue.PatchRecs.at(static_cast<std::size_t>(patchIndex)));
    std::vector<std::string> shown;
    shown.reserve(options.size());
    for (const TOptionsType& option : options) {
        // Added before the search, so an option with no matching value keeps "" and later names
        // stay at their options' positions.
        std::string& name = shown.emplace_back();
        for (std::size_t j = 0; j < option.Values.size() && j < option.Names.size(); ++j) {
            if (EqualNoCase(option.Values[j], option.Current)) {
                name = option.Names[j];
                break;
            }
        }
    }
    return shown;
}

bool OptionsDiffer(const Catalogue& catalogue, int32_t patchIndex, const std::vector<std::string>& shown) {
    const auto options = FirstBlockOptions(catalogue.PatchRecs.at(static_cast<std::size_t>(patchIndex)));
    for (std::size_t i = 0; i < shown.size() && i < options.size(); ++i) {
        const std::size_t j = NamedValue(options[i], shown[i]);
        // Values are compared, not names: if two names both stand for "01", changing from one to
        // the other is no difference.
        if (j != std::string::npos && !EqualNoCase(options[i].Current, options[i].Values[j])) return true;
    }
    return false;
}

WriteUnit OptionWrites(const TPatchRec& patch, const std::vector<std::string>& shown) {
    const auto options = FirstBlockOptions(patch);
    WriteUnit unit;
    for (std::size_t i = 0; i < shown.size() && i < options.size(); ++i) {
        const std::size_t j = NamedValue(options[i], shown[i]);
        if (j != std::string::npos) unit.push_back({options[i].Offset, DecodeHexBytes(options[i].Values[j])});
    }
    return unit;
}

void WriteOptions(Catalogue& catalogue, FirmwareFile& firmware, const std::filesystem::path& firmwarePath,
                  int32_t patchIndex, const std::vector<std::string>& shown, const WriteHook& hook,
                  const CommitStep& commit, const PrepareStep& prepare) {
    TPatchRec& patch = catalogue.PatchRecs.at(static_cast<std::size_t>(patchIndex));
    // Every value is decoded before the first write, so a malformed one leaves the file untouched.
    const WriteUnit unit = OptionWrites(patch, shown);
    // All options form a single unit, so they succeed or fail together and front() is the whole
    // result.
    const UnitResult result = WriteJournaled(firmware, firmwarePath, {unit}, hook, commit, prepare).front();
    // Leaving here keeps every Current as it was before the call.
    if (result.Outcome != UnitOutcome::Written) throw UnitError(result);
    // A view of the catalogue's own options, so the assignments below reach the patch itself.
    const auto options = FirstBlockOptions(patch);
    for (std::size_t i = 0; i < shown.size() && i < options.size(); ++i)
        if (const std::size_t j = NamedValue(options[i], shown[i]); j != std::string::npos)
            options[i].Current = options[i].Values[j];
    // Rereads all patches, as an option of another patch may cover bytes just written.
    ReadOptionsBack(catalogue, [&](int32_t offset, int32_t count) { return ReadHexBytes(firmware, offset, count); });
}

OptionRowBackground OptionRowColor(const std::string& shown) {
    if (shown == texts::kYes) return OptionRowBackground::Installed;
    if (shown == texts::kNo) return OptionRowBackground::Pending;
    return OptionRowBackground::Normal;
}

}  // namespace tessolan
