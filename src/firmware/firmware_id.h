#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessolan {

// The double-quoted value after key in lines[index], key found without regard to case. Not found
// when the index is past the end, the key is absent, or the line has no opening and closing quote.
std::optional<std::string> QuotedValueAfter(const std::vector<std::string>& lines, std::size_t index,
                                            const std::string& key);

// The version of the firmware at path: the id text of the first definition file in fwDir (entries
// ending in "rxt" or "bpf", sorted by name without regard to case) whose bytes match; "" when none.
// An entry with such a name that cannot be read throws TessolanError("Cannot open file <entry>").
std::string IdentifyFirmware(const std::filesystem::path& path, const std::filesystem::path& fwDir);

}  // namespace tessolan
