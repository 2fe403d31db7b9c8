#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessolan {

// File names kept as text (a patch file's FileName, a listed bitmap) and turned back into paths.
// The text is UTF-8 on Windows, converted from and to the wide names without loss, and the file
// system's own bytes elsewhere; never Windows-1251. A plain std::string to path conversion would
// take each byte as one character on Windows and miss every name outside ASCII.
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(std::string_view text);

}  // namespace tessolan
