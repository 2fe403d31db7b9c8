#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace tessolan {

// Replaces the file at target (a plain file or none; the caller resolves links) by one holding text,
// so that a reader sees either the old or the new file, never a part of one: the text goes to a
// temporary file with a name of its own in the same folder, is flushed to disk, takes over the old
// file's mode (on Windows its attributes), and is renamed over target. Returns the system's code of
// the step that failed, empty when none did; the temporary file is then gone and target untouched.
// beforeRename, when given, is called with the temporary file's name once it is written and flushed,
// right before the rename: the moment a crash tests the replace at.
using BeforeRename = std::function<void(const std::filesystem::path& temporary)>;
std::error_code ReplaceAtomically(const std::filesystem::path& target, std::string_view text,
                                  const BeforeRename& beforeRename = {});

// True when the existing file at path must not be written: on Windows its read-only attribute; on
// other systems no write permission for the running user, or no write permission for anyone, which
// holds back root too.
bool RefusesWrites(const std::filesystem::path& path);

}  // namespace tessolan
