#pragma once

#include <filesystem>

#include "patchdef/patch_rec.h"

namespace tessolan {

// Reads a patch definition file into record (which is cleared first) and imports bitmap icons
// from the file's folder. FileName is set to fileName.string(). A missing or unreadable file throws
// InOutError; a number that does not convert throws ConversionError; a bad bitmap throws InOutError.
// On failure record keeps everything filled before the failing point.
void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record);

}  // namespace tessolan
