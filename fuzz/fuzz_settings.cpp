// The settings file: an arbitrary Tessolan.ini is read, one value written and everything read back.
// The written value must come back (blanks around it are not kept by the INI form), every other key
// must keep its value, a refused write must leave the file as it was, and no temporary file may stay.
// Input parts, separated by "\0INI": the file's bytes (no file when empty), the section, the key, the
// value, then further keys of the same section whose values are watched.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "settings/settings_file.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace {

using namespace tessolan::fuzz;

constexpr std::string_view kSeparator{"\0INI", 4};
constexpr const char* kMissing = "\x01missing";

std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return tessolan::UpperText(TrimBlanks(a)) == tessolan::UpperText(TrimBlanks(b));
}

std::size_t FilesIn(const std::filesystem::path& folder) {
    const std::filesystem::directory_iterator entries(folder);
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const FuzzFolder folder;
    const auto path = folder / "Tessolan.ini";
    std::error_code ec;
    std::filesystem::remove(path, ec);

    const auto parts = SplitInput(input, kSeparator, 8);
    const std::string_view file = parts[0];
    const std::string section(parts.size() > 1 ? parts[1] : "Settings");
    const std::string key(parts.size() > 2 ? parts[2] : "LastBin");
    const std::string value(parts.size() > 3 ? parts[3] : "");
    std::vector<std::pair<std::string, std::string>> watched = {
        {"Settings", "LastBin"}, {"Settings", "SplitHPos"}, {"Settings", "Showed"}};
    for (std::size_t i = 4; i < parts.size(); ++i) watched.emplace_back(section, parts[i]);
    if (!file.empty()) WriteBytes(path, file);

    tessolan::IniFile ini(path);
    std::vector<std::string> before;
    for (const auto& [s, k] : watched) {
        before.push_back(ini.ReadString(s, k, kMissing));
        ini.ReadInteger(s, k, 7);
        ini.ReadBool(s, k, false);
    }

    try {
        ini.WriteString(section, key, value);
    } catch (const tessolan::TessolanError& e) {
        Check(e.what() == "Unable to write to " + path.string(), "a write failed with another text");
        Check(file.empty() ? !std::filesystem::exists(path) : ReadBytes(path) == file,
              "a refused write changed the file");
        Check(FilesIn(folder.Path()) == (file.empty() ? 0u : 1u), "a refused write left a file behind");
        return 0;
    }
    Check(FilesIn(folder.Path()) == 1, "a write left a temporary file");
    Check(ini.ReadString(section, key, kMissing) == TrimBlanks(value), "the written value does not come back");
    for (std::size_t i = 0; i < watched.size(); ++i) {
        const auto& [s, k] = watched[i];
        if (SameName(s, section) && SameName(k, key)) continue;
        Check(ini.ReadString(s, k, kMissing) == before[i], "a write changed another key");
    }

    // Numbers come back as numbers.
    const int number = static_cast<int>(size * 2654435761u);
    ini.WriteInteger(section, key, number);
    Check(ini.ReadInteger(section, key, number ^ 1) == number, "a written number does not come back");
    ini.WriteBool(section, key, (size & 1) != 0);
    Check(ini.ReadBool(section, key, (size & 1) == 0) == ((size & 1) != 0), "a written flag does not come back");
    return 0;
}
