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

// The system's folder separator in a path text, and whether c separates folders there ('/' also
// does on Windows).
char PathSeparator() noexcept;
bool IsPathSeparator(char c) noexcept;

// A path's own text (path::string_type) as path::string() gives it, without making a path where the
// system's own form already is that text.
std::string NarrowName(const std::filesystem::path::string_type& name);

// Case-insensitive "less" on two path texts read as UTF-8: characters compare by the code of their
// upper-case form (Latin, Latin-1, Latin Extended-A, Greek and Cyrillic letters are folded), ties
// are broken by the plain bytes, so the order is total. A byte that begins no well-formed UTF-8
// character sorts after every character, by its value. The same on every system, so a collection
// keeps its order wherever it is copied.
bool LessPathNoCase(std::string_view a, std::string_view b) noexcept;

}  // namespace tessolan
