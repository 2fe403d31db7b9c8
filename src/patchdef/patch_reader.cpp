/*
 * Fills a patch record from a file or from text in memory. Each line passes through ScanPatchLine,
 * which reports keys, values and tags to a PatchSemantics working on the record, and FinishFile
 * runs once after the last line. The shorter overloads supply the buffer or bitmap cache the
 * caller did not give.
 */
#include "patchdef/patch_reader.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/file_buffer.h"
#include "patchdef/bitmap_import.h"
#include "patchdef/patch_line_scanner.h"
#include "patchdef/patch_semantics.h"
#include "text/lines.h"

namespace tessolan {

namespace {

void ReadPatchText(std::string_view text, const std::string& fileName, TPatchRec& record,
                   const std::string* onlyVersion, BitmapIconCache& bitmaps) {
    record = TPatchRec{};
    record.FileName = fileName;
    PatchSemantics semantics(record, onlyVersion);
    // One handler serves all lines, because the scanner itself remembers nothing between them.
    ForEachLine(text, [&semantics](std::string_view line, std::size_t) { ScanPatchLine(line, semantics); });
    semantics.FinishFile(bitmaps);
}

}  // namespace

void LoadPatchText(std::string_view text, const std::string& fileName, TPatchRec& record,
                   const std::string* onlyVersion) {
    // This cache lasts for one load, so later loads read their bitmaps afresh.
    BitmapIconCache bitmaps;
    ReadPatchText(text, fileName, record, onlyVersion, bitmaps);
}

void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record, FileBuffer& buffer,
                   BitmapIconCache& bitmaps) {
    if (!ReadRegularFile(fileName, buffer)) return;
    ReadPatchText(buffer.View(), fileName.string(), record, nullptr, bitmaps);
}

void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record, FileBuffer& buffer) {
    BitmapIconCache bitmaps;
    LoadPatchFile(fileName, record, buffer, bitmaps);
}

void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record) {
    FileBuffer buffer;
    LoadPatchFile(fileName, record, buffer);
}

}  // namespace tessolan
