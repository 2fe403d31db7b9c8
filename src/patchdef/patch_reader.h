#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "patchdef/patch_rec.h"

namespace tessolan {

// Reads a patch definition file into record (which is cleared first) and imports bitmap icons
// from the file's folder. FileName is set to fileName.string(). A missing or unreadable file throws
// InOutError; a number that does not convert throws ConversionError; a bad bitmap throws InOutError.
// On failure record keeps everything filled before the failing point.
void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record);

// The same reading for a file's text already in memory; fileName becomes FileName and locates the
// bitmaps. Failures as for LoadPatchFile.
void LoadPatchText(std::string_view text, const std::string& fileName, TPatchRec& record);

}  // namespace tessolan
