#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessolan {

// The whole file as bytes. A missing file throws InOutError(2); a folder or unreadable file InOutError(5).
std::string ReadWholeFile(const std::filesystem::path& path);

// Lines split at CR LF, lone LF and lone CR; a break at the very end gives no empty last line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace tessolan
