#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/file_buffer.h"
#include "patchdef/patch_rec.h"

namespace tessolan {

class BitmapIconCache;

// Reads a patch definition file into record (which is cleared first) and imports bitmap icons
// from the file's folder. FileName is set to fileName.string(). A missing file returns at once and
// leaves record untouched; a name that is no readable regular file throws InOutError (as
// ReadRegularFile); a number that does not convert throws ConversionError; a bad bitmap throws
// InOutError. On failure record keeps everything filled before the failing point.
void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record);
// The same, reading the file through buffer, which a caller reading many files reuses.
void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record, FileBuffer& buffer);
// The same, reading the bitmaps through bitmaps, whose Skipped() afterwards names those left out.
void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record, FileBuffer& buffer,
                   BitmapIconCache& bitmaps);

// The same reading for a file's text already in memory; fileName becomes FileName and locates the
// bitmaps. Failures as for LoadPatchFile. With onlyVersion given, the From and To texts of data
// blocks written for other firmware versions stay empty, for a caller that drops those blocks
// anyway; everything else, failures included, is as without it.
void LoadPatchText(std::string_view text, const std::string& fileName, TPatchRec& record,
                   const std::string* onlyVersion = nullptr);

}  // namespace tessolan
