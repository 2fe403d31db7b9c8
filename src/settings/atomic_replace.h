#pragma once

#include <filesystem>
#include <string_view>

namespace tessolan {

// Replaces the file at target (a plain file or none; the caller resolves links) by one holding text,
// so that a reader sees either the old or the new file, never a part of one: the text goes to a
// temporary file with a name of its own in the same folder, is flushed to disk, takes over the old
// file's mode (on Windows its attributes), and is renamed over target. Returns false when any step
// fails; the temporary file is then gone and target untouched.
bool ReplaceAtomically(const std::filesystem::path& target, std::string_view text);

// True when the existing file at path must not be written: on Windows its read-only attribute; on
// other systems no write permission for the running user, or no write permission for anyone, which
// holds back root too.
bool RefusesWrites(const std::filesystem::path& path);

}  // namespace tessolan
