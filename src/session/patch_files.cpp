// Lint and parse: patch files looked at as their author sees them.
#include "session/patch_files.h"

#include "patchdef/patch_reader.h"

namespace tessolan {

LintReport LintPatchFiles(const std::filesystem::path& programFolder, const LintFirmware* firmware) {
    return LintCollection(programFolder, firmware);
}

void ParsePatchFile(const std::filesystem::path& file, TPatchRec& record) {
    LoadPatchFile(file, record);
}

}  // namespace tessolan
