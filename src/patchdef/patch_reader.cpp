#include "patchdef/patch_reader.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/file_buffer.h"
#include "patchdef/bitmap_import.h"
#include "patchdef/patch_line_scanner.h"
#include "patchdef/patch_semantics.h"

namespace tessolan {

namespace {

// Lines at CR LF, lone LF and lone CR, as SplitLines cuts them, but as views so that a large file
// is not copied line by line. The next CR and the next LF are each found with one fast search and
// searched again only once passed.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t start = 0;
    std::size_t nextCr = text.find('\r');
    std::size_t nextLf = text.find('\n');
    while (nextCr != kNone || nextLf != kNone) {
        const std::size_t brk = std::min(nextCr, nextLf);
        fn(text.substr(start, brk - start));
        start = brk + 1;
        if (text[brk] == '\r' && nextLf == start) ++start;
        if (nextCr != kNone && nextCr < start) nextCr = text.find('\r', start);
        if (nextLf != kNone && nextLf < start) nextLf = text.find('\n', start);
    }
    if (start < text.size()) fn(text.substr(start));
}

void ReadPatchText(std::string_view text, const std::string& fileName, TPatchRec& record,
                   const std::string* onlyVersion, BitmapIconCache& bitmaps) {
    record = TPatchRec{};
    record.FileName = fileName;
    PatchSemantics semantics(record, onlyVersion);
    ForEachLine(text, [&semantics](std::string_view line) { ScanPatchLine(line, semantics); });
    semantics.FinishFile(bitmaps);
}

}  // namespace

void LoadPatchText(std::string_view text, const std::string& fileName, TPatchRec& record,
                   const std::string* onlyVersion) {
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
