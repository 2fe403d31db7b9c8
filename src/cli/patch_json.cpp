/*
 * Converts a patch record into a JSON tree from the leaves up: PatchToJson builds the authors and
 * calls DataToJson for each data block, which in turn uses ChangesToJson for its own changes and
 * for those of each respack. Strings enter the tree through Text, Texts or PathName, which see to
 * their encoding. Nothing is shared between calls.
 */
#include "patch_json.h"

#include "text/text_utils.h"

namespace tessolan::cli {

namespace {

using nlohmann::json;

// The JSON library expects UTF-8 and by default throws on other bytes when the tree is dumped, so
// a new text field must pass through here too.
json Text(const std::string& cp1251) {
    return Cp1251ToUtf8(cp1251);
}

// FileName is a path in the file system's own naming (UTF-8), not a Windows-1251 text; only a name
// that is no valid UTF-8 is taken as Windows-1251.
json PathName(const std::string& path) {
    return FailureTextToUtf8(path);
}

json Texts(const std::vector<std::string>& list) {
    // Starting from an array makes an empty list come out as [], where a default json value would
    // be null. The other lists here do the same.
    json out = json::array();
    for (const std::string& text : list) out.push_back(Text(text));
    return out;
}

json ChangesToJson(const std::vector<TChangeRec>& changes) {
    json out = json::array();
    for (const TChangeRec& c : changes) {
        // Each inner brace is a pair that begins with a string, which is how the library tells an
        // object from an array. An element of another shape would turn the whole into an array.
        out.push_back({{"Offset", c.Offset}, {"From", Text(c.From)}, {"To", Text(c.To)}, {"Current", Text(c.Current)}});
    }
    return out;
}

json DataToJson(const TDataRec& data) {
    json respacks = json::array();
    for (const TRespackRec& pack : data.Respacks) {
        // A respack nests its changes under its title, apart from the block's own list, so a
        // reader who wants all changes must visit both.
        respacks.push_back({{"Title", Text(pack.Title)}, {"Changes", ChangesToJson(pack.Changes)}});
    }
    json resmaps = json::array();
    for (const TResmapRec& set : data.Resmaps) {
        resmaps.push_back({{"Offset", set.Offset},
                           {"Title", Text(set.Title)},
                           {"Width", set.Width},
                           {"Height", set.Height},
                           {"Count", set.Count},
                           {"Bpp", set.Bpp}});
    }
    json options = json::array();
    for (const TOptionsType& option : data.Options) {
        options.push_back({{"Title", Text(option.Title)},
                           {"Offset", option.Offset},
                           {"ValueType", Text(option.ValueType)},
                           {"Names", Texts(option.Names)},
                           {"Values", Texts(option.Values)},
                           {"Current", Text(option.Current)}});
    }
    // The keys are literals: renaming a field in the record does not rename its key, and changing
    // a key changes the output for its readers.
    return {{"Firmware", Text(data.Firmware)},
            {"Changes", ChangesToJson(data.Changes)},
            {"Respacks", respacks},
            {"Resmaps", resmaps},
            {"Options", options}};
}

}  // namespace

json PatchToJson(const TPatchRec& record) {
    json authors = json::array();
    for (const TAuthorRec& a : record.Authors) {
        authors.push_back({{"Nickname", Text(a.Nickname)},
                           {"FullName", Text(a.FullName)},
                           {"Status", Text(a.Status)},
                           {"Email", Text(a.Email)},
                           {"Www", Text(a.Www)},
                           {"Icq", Text(a.Icq)}});
    }
    json data = json::array();
    for (const TDataRec& block : record.Data) data.push_back(DataToJson(block));
    // nlohmann::json keeps object keys sorted, so the order written here is not the order in the
    // output.
    return {{"FileName", PathName(record.FileName)},
            {"Title", Text(record.Title)},
            {"Id", Text(record.Id)},
            {"Group", Text(record.Group)},
            {"Version", Text(record.Version)},
            {"Description", Text(record.Description)},
            {"Installed", record.Installed},
            {"Pending", record.Pending},
            {"Authors", authors},
            {"Data", data}};
}

}  // namespace tessolan::cli
