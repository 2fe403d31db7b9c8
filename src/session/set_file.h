#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <system_error>

#include "operations/patch_set.h"
#include "session/firmware_session.h"
#include "text/errors.h"

namespace tessolan {

// What a saved set holds.
struct SetFileSaved {
    std::size_t Patches = 0;  // entries written: the installed patches
};

// A set file that could not be written; the file there before is as it was. Code() is the system's
// code for the step that failed; what() is only a tag for logs, the front ends word it.
class SetFileWriteError : public TessolanError {
public:
    SetFileWriteError(std::filesystem::path file, std::error_code code);
    const std::filesystem::path& File() const noexcept { return m_file; }
    std::error_code Code() const noexcept { return m_code; }

private:
    std::filesystem::path m_file;
    std::error_code m_code;
};

// Saves the session's installed patches and their option values as a set (ExportPatchSet) to file,
// replacing it atomically: a crash leaves the old file or the new one, never a part. A file that
// refuses writes (read-only) is not replaced. beforeRename, when given, is called with the
// temporary file's name between its write and the rename (tests crash there). Throws
// SetFileWriteError.
using SetSaveHook = std::function<void(const std::filesystem::path& temporary)>;
SetFileSaved SaveSetFile(const FirmwareSession& session, const std::filesystem::path& file,
                         const SetSaveHook& beforeRename = {});

// The session's installed patches and their option values as a set (ExportPatchSet).
PatchSet InstalledSet(const FirmwareSession& session);

// Reads a set file (ReadPatchSetFile): throws InOutError when it cannot be read, SetFileError when
// it is not a set.
PatchSet ReadSetFile(const std::filesystem::path& file);

}  // namespace tessolan
