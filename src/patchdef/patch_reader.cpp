#include "patchdef/patch_reader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "patchdef/bitmap_import.h"
#include "patchdef/patch_line_scanner.h"
#include "patchdef/patch_semantics.h"
#include "text/errors.h"
#include "text/text_file.h"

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

// The whole file, in a buffer that is not cleared first (patch files with embedded data run to
// megabytes). Failures as ReadWholeFile reports them.
std::unique_ptr<char[]> ReadPatchBytes(const std::filesystem::path& fileName, std::size_t& size) {
    InputFile in = InputFile::Open(fileName);
    size = static_cast<std::size_t>(in.Size());
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    if (in.ReadAt(0, bytes.get(), size) != size) throw InOutError(kErrReadBeyondEnd);
    return bytes;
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
    const auto status = std::filesystem::status(fileName, ec);
    if (!std::filesystem::exists(status)) return;
    std::size_t size = 0;
    const auto bytes = ReadPatchBytes(fileName, size);
    LoadPatchText(std::string_view(bytes.get(), size), fileName.string(), record);
}

}  // namespace tessolan
