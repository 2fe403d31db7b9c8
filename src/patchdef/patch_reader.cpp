#include "patchdef/patch_reader.h"

#include <string>
#include <string_view>
#include <system_error>

#include "patchdef/bitmap_import.h"
#include "patchdef/patch_line_scanner.h"
#include "patchdef/patch_semantics.h"
#include "text/text_file.h"

namespace tessolan {

namespace {

// Lines at CR LF, lone LF and lone CR, as SplitLines cuts them, but as views so that a large file
// is not copied line by line.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t brk = text.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) break;
        fn(text.substr(start, brk - start));
        start = brk + 1;
        if (text[brk] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    if (start < text.size()) fn(text.substr(start));
}

}  // namespace

void LoadPatchText(std::string_view text, const std::string& fileName, TPatchRec& record) {
    record = TPatchRec{};
    record.FileName = fileName;
    PatchSemantics semantics(record);
    ForEachLine(text, [&semantics](std::string_view line) { ScanPatchLine(line, semantics); });
    BitmapIconCache cache;
    semantics.FinishFile(cache);
}

void LoadPatchFile(const std::filesystem::path& fileName, TPatchRec& record) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) return;
    const std::string text = ReadWholeFile(fileName);
    LoadPatchText(text, fileName.string(), record);
}

}  // namespace tessolan
