#pragma once

#include <filesystem>
#include <string_view>

namespace tessolan {

// Replaces the file at target by one holding text, so that a reader sees either the old or the new
// file, never a part of one: the text goes to a temporary file in the same folder, is flushed to
// disk, and the temporary file is renamed over target. Returns false when any step fails; the
// temporary file is then gone and target untouched.
bool ReplaceAtomically(const std::filesystem::path& target, std::string_view text);

}  // namespace tessolan
