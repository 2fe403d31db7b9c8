// Option value lists: the "values" attribute of a list option, read once by the key semantics
// directly and once through a whole patch text, must give the same choices as the rule for it (cut
// at ";", a trailing ";" giving no piece, name before the first "=", "0x" dropped for int32); the
// options page's rules then run on them. Input: one flag byte (bit 0: type int32 before the values,
// bit 1: type int32 after them), the values text, then "\0CUR" and the bytes present in the firmware.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "firmware/firmware_file.h"
#include "fuzz_support.h"
#include "operations/patch_options.h"
#include "patchdef/patch_reader.h"
#include "patchdef/patch_semantics.h"
#include "text/errors.h"
#include "text/hex_byte_text.h"
#include "text/text_utils.h"

namespace {

using namespace tessolan::fuzz;

struct Choices {
    std::vector<std::string> Names;
    std::vector<std::string> Values;
};

Choices ExpectedChoices(std::string_view value, bool int32) {
    Choices choices;
    if (value.empty()) return choices;
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = value.find(';', start);
        pieces.push_back(value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (value.back() == ';') pieces.pop_back();
    for (std::string_view piece : pieces) {
        const std::size_t eq = piece.find('=');
        std::string_view text = eq == std::string_view::npos ? piece : piece.substr(eq + 1);
        if (int32 && text.starts_with("0x")) text.remove_prefix(2);
        choices.Names.emplace_back(eq == std::string_view::npos ? std::string_view{} : piece.substr(0, eq));
        choices.Values.emplace_back(text);
    }
    return choices;
}

const tessolan::TOptionsType& OnlyOption(const tessolan::TPatchRec& record) {
    Check(record.Data.size() == 1 && record.Data[0].Options.size() == 1, "not exactly one option");
    return record.Data[0].Options[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool typeBefore = (data[0] & 1) != 0;
    const bool typeAfter = (data[0] & 2) != 0;
    const auto parts = SplitInput(input, std::string_view("\0CUR", 4), 2);
    const std::string_view values = parts[0];
    const std::string current(parts.size() > 1 ? parts[1] : std::string_view{});
    static const FuzzFolder folder;

    tessolan::TPatchRec direct;
    {
        tessolan::PatchSemantics semantics(direct);
        semantics.OnKeyValue("patchdata firmware", "V");
        semantics.OnKey("options");
        semantics.OnKeyValue("list title", "L");
        if (typeBefore) semantics.OnKeyValue("type", "int32");
        semantics.OnKeyValue("values", values);
        if (typeAfter) semantics.OnKeyValue("type", "int32");
    }
    const Choices expected = ExpectedChoices(values, typeBefore);
    const tessolan::TOptionsType& option = OnlyOption(direct);
    Check(option.Names == expected.Names, "the names differ from the rule");
    Check(option.Values == expected.Values, "the values differ from the rule");

    // The same attribute on a line of a patch file gives the same choices.
    if (values.find_first_of("\"\r\n") == std::string_view::npos) {
        std::string text = "<patchdata firmware=\"V\">\n<options>\n<list title=\"L\"";
        if (typeBefore) text += " type=\"int32\"";
        text += " values=\"";
        text += values;
        text += "\"";
        if (typeAfter) text += " type=\"int32\"";
        text += "/>\n</options>\n</patchdata>\n";
        tessolan::TPatchRec read;
        tessolan::LoadPatchText(text, (folder / "list.smp").string(), read);
        const tessolan::TOptionsType& fromText = OnlyOption(read);
        Check(fromText.Names == option.Names && fromText.Values == option.Values, "the file gives other choices");
    }

    // The options page on these choices: a shown value is a name whose value is the present one.
    tessolan::Catalogue catalogue;
    catalogue.PatchRecs.push_back(direct);
    catalogue.PatchRecs[0].Data[0].Options[0].Current = current;
    const std::vector<std::string> shown = tessolan::OptionsShownValues(catalogue, 0);
    Check(shown.size() == 1, "not one shown value");
    if (!shown[0].empty()) {
        bool named = false;
        for (std::size_t j = 0; j < option.Names.size(); ++j)
            named = named || (option.Names[j] == shown[0] &&
                              tessolan::UpperText(option.Values[j]) == tessolan::UpperText(current));
        Check(named, "the shown value names no value equal to the present bytes");
    }
    tessolan::OptionsDiffer(catalogue, 0, shown);
    for (const std::string& name : option.Names) tessolan::OptionsDiffer(catalogue, 0, {name});

    // Every value is either valid to write or fails by its first bad pair before any write.
    for (const std::string& value : option.Values) {
        bool decoded = true;
        try {
            tessolan::DecodeHexBytes(value);
        } catch (const tessolan::ConversionError&) {
            decoded = false;
        }
        Check(decoded == tessolan::IsHexByteText(value), "the validity check disagrees with decoding");
    }
    return 0;
}
