/*
 * Saves the installed patches of a session as a JSON set file and reads such files back. Saving
 * takes the set from InstalledSet, checks that an existing file accepts writes, and only then
 * replaces it; a refusal or a failed step becomes a SetFileWriteError carrying the file and the
 * error code.
 */
#include "session/set_file.h"

#include "base/atomic_replace.h"

#include <string>
#include <utility>

namespace tessolan {

SetFileWriteError::SetFileWriteError(std::filesystem::path file, std::error_code code)
    : TessolanError("set file not written: " + std::to_string(code.value())), m_file(std::move(file)), m_code(code) {}

SetFileSaved SaveSetFile(const FirmwareSession& session, const std::filesystem::path& file,
                         const SetSaveHook& beforeRename) {
    const PatchSet set = InstalledSet(session);
    std::error_code ec;
    // A read-only file keeps its text, as everywhere else; root, who could rename over it, too.
    if (std::filesystem::exists(file, ec) && RefusesWrites(file))
        throw SetFileWriteError(file, std::make_error_code(std::errc::permission_denied));
    // An error code that tests true means failure here.
    if (const std::error_code failed = ReplaceAtomically(file, PatchSetToJson(set), beforeRename))
        throw SetFileWriteError(file, failed);
    return {set.Patches.size()};
}

PatchSet InstalledSet(const FirmwareSession& session) {
    return ExportPatchSet(session.Patches(), session.Identity().Version);
}

PatchSet ReadSetFile(const std::filesystem::path& file) {
    return ReadPatchSetFile(file);
}

}  // namespace tessolan
