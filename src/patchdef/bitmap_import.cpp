#include "patchdef/bitmap_import.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "patchdef/icon_pixel_text.h"
#include "text/directory_listing.h"
#include "text/errors.h"
#include "text/path_text.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

// Up to and including the compression field, which BITMAPINFOHEADER and the larger V4 and V5
// headers all have at the same place.
constexpr std::size_t kHeaderSize = 34;

bool HasBmpExtension(const std::string& name) {
    return name.size() >= 4 && UpperText(std::string_view(name).substr(name.size() - 4)) == ".BMP";
}

void ReadExactly(InputFile& in, uint64_t offset, char* out, std::size_t count) {
    if (in.ReadAt(offset, out, count) != count) throw InOutError(kErrReadBeyondEnd);
}

int32_t ReadInt32Le(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

uint16_t ReadUint16Le(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Whether the pixel rows of a picture of width x height that start at pixelOffset lie within a file
// of fileSize bytes. The padding after the last row need not be in the file. Checked by division so
// that no product can overflow.
bool RowsFit(uint64_t fileSize, uint32_t pixelOffset, int32_t width, int32_t height) {
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    const uint64_t rowBytes = 3 * w;
    const uint64_t stride = (rowBytes + 3) / 4 * 4;
    if (pixelOffset > fileSize) return false;
    const uint64_t available = fileSize - pixelOffset;
    return rowBytes <= available && (h - 1) <= (available - rowBytes) / stride;
}

// The digits of the icon pixel text of a picture of width x height.
uint64_t IconDigits(int32_t width, int32_t height) {
    return 6 * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

// Bitmap rows are stored bottom-up with each row padded to a multiple of 4 bytes; the text holds the
// top row first. The rows are known to fit in the file (RowsFit). They are read a band at a time,
// so that the picture's bytes are never held beside the whole text.
std::string DecodePixels(InputFile& in, uint32_t pixelOffset, int32_t width, int32_t height) {
    constexpr uint64_t kBandBytes = uint64_t{1} << 20;
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    const uint64_t rowBytes = 3 * w;
    const uint64_t stride = (rowBytes + 3) / 4 * 4;
    const uint64_t bandRows = std::max<uint64_t>(1, kBandBytes / stride);

    std::string text(static_cast<std::size_t>(IconDigits(width, height)), '0');
    std::string band;
    for (uint64_t first = 0; first < h; first += bandRows) {
        const uint64_t rows = std::min(bandRows, h - first);
        // The padding after a band's last row is not needed, and may be missing after the picture's.
        band.resize(static_cast<std::size_t>(stride * (rows - 1) + rowBytes));
        ReadExactly(in, pixelOffset + first * stride, band.data(), band.size());
        for (uint64_t r = 0; r < rows; ++r) {
            const auto* row = reinterpret_cast<const unsigned char*>(band.data() + r * stride);
            char* out = text.data() + 6 * w * (h - 1 - (first + r));
            for (uint64_t c = 0; c < w; ++c, row += 3, out += 6) {
                WriteIconPixelDigits(row[2], row[1], row[0], out);
            }
        }
    }
    return text;
}

}  // namespace

std::string BitmapFormatProblem(uint16_t bitCount, uint32_t compression) {
    if (bitCount == 24 && compression == 0) return {};
    std::string problem = std::to_string(bitCount) + "-bit bitmap";
    if (compression != 0) problem += " (compression method " + std::to_string(compression) + ")";
    return problem;
}

std::string FolderPart(const std::string& fileName) {
    for (std::size_t i = fileName.size(); i > 0; --i) {
        if (IsPathSeparator(fileName[i - 1])) return fileName.substr(0, i);
    }
    return {};
}

std::vector<std::string> ListBitmapFiles(const std::string& folder) {
    std::string prefix = folder;
    if (!prefix.empty() && !IsPathSeparator(prefix.back())) prefix += PathSeparator();
    std::vector<std::string> files;
    for (const DirEntry& entry : ListDirectory(PathFromText(prefix.empty() ? std::string(".") : prefix))) {
        if (entry.IsDirectory || !HasBmpExtension(entry.Name)) continue;
        std::error_code ec;
        if (entry.IsSymlink && std::filesystem::is_directory(entry.Path, ec)) continue;
        files.push_back(prefix + entry.Name);
    }
    return files;
}

const std::vector<std::string>& BitmapIconCache::SortedBitmaps(const std::string& folder) {
    auto it = m_folders.find(folder);
    if (it == m_folders.end()) {
        std::vector<std::string> files = ListBitmapFiles(folder);
        std::sort(files.begin(), files.end(),
                  [](const std::string& a, const std::string& b) { return LessPathNoCase(a, b); });
        it = m_folders.emplace(folder, std::move(files)).first;
    }
    return it->second;
}

BitmapIconCache::Entry& BitmapIconCache::Header(const std::string& path) {
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        Entry entry;
        m_open.reset();
        m_open = InputFile::Open(PathFromText(path));
        m_openPath = path;
        entry.FileSize = m_open->Size();
        std::array<unsigned char, kHeaderSize> header{};
        ReadExactly(*m_open, 0, reinterpret_cast<char*>(header.data()), header.size());
        entry.Width = ReadInt32Le(header.data() + 18);
        entry.Height = ReadInt32Le(header.data() + 22);
        entry.PixelOffset = static_cast<uint32_t>(ReadInt32Le(header.data() + 10));
        entry.FormatProblem = BitmapFormatProblem(ReadUint16Le(header.data() + 28),
                                                  static_cast<uint32_t>(ReadInt32Le(header.data() + 30)));
        it = m_files.emplace(path, std::move(entry)).first;
    }
    return it->second;
}

bool BitmapIconCache::Matches(const std::string& path, int32_t width, int32_t height) {
    Entry& entry = Header(path);
    if (width <= 0 || height <= 0 || entry.Width != width || entry.Height != height) return false;
    // Other formats are left out like other sizes; their pixels would come out garbled, or their
    // shorter rows would end the file early. Noted, as one of the right size was surely meant as an
    // icon.
    if (!entry.FormatProblem.empty()) {
        if (!entry.NotedSkipped) m_skipped.push_back({path, entry.FormatProblem});
        entry.NotedSkipped = true;
        return false;
    }
    if (!RowsFit(entry.FileSize, entry.PixelOffset, width, height)) throw InOutError(kErrReadBeyondEnd);
    return true;
}

const std::string* BitmapIconCache::IconText(const std::string& path, int32_t width, int32_t height) {
    if (!Matches(path, width, height)) return nullptr;
    Entry& entry = m_files.at(path);
    if (!entry.Text) {
        if (!m_open || m_openPath != path) {
            m_open.reset();
            m_open = InputFile::Open(PathFromText(path));
            m_openPath = path;
        }
        entry.Text = DecodePixels(*m_open, entry.PixelOffset, width, height);
    }
    return &*entry.Text;
}

void ImportBitmapIcons(TPatchRec& record, int index, BitmapIconCache& cache, ExpansionBudget& budget) {
    TDataRec& block = record.Data.front();
    const TResmapRec set = block.Resmaps.at(static_cast<std::size_t>(index));
    const std::vector<std::string>& files = cache.SortedBitmaps(FolderPart(record.FileName));
    if (static_cast<int64_t>(files.size()) < set.Count) return;

    TRespackRec& pack = block.Respacks.emplace_back();
    TChangeRec& change = pack.Changes.emplace_back();
    change.Offset = set.Offset;
    for (const std::string& file : files) {
        if (!cache.Matches(file, set.Width, set.Height)) continue;
        budget.TakeBitmap(file, IconDigits(set.Width, set.Height));
        change.To += *cache.IconText(file, set.Width, set.Height);
    }
}

void ImportBitmapIcons(TPatchRec& record, int index) {
    BitmapIconCache cache;
    ExpansionBudget budget;
    ImportBitmapIcons(record, index, cache, budget);
}

namespace {

// The union of the byte ranges that pack changes write, as disjoint [start, end) ranges by start,
// so each coverage test costs a logarithm however many changes there are.
class CoveredRanges {
public:
    void Add(int32_t offset, std::size_t textLength) {
        int64_t start = offset;
        int64_t end = start + static_cast<int64_t>(textLength / 2);
        if (end <= start) return;
        auto it = m_ranges.upper_bound(start);
        if (it != m_ranges.begin() && std::prev(it)->second >= start) --it;
        while (it != m_ranges.end() && it->first <= end) {
            start = std::min(start, it->first);
            end = std::max(end, it->second);
            it = m_ranges.erase(it);
        }
        m_ranges.emplace(start, end);
    }

    bool Covers(int32_t offset) const {
        auto it = m_ranges.upper_bound(offset);
        if (it == m_ranges.begin()) return false;
        return std::prev(it)->second > offset;
    }

private:
    std::map<int64_t, int64_t> m_ranges;
};

}  // namespace

void CompleteResourceMaps(TPatchRec& record, BitmapIconCache& cache) {
    ExpansionBudget budget;
    CompleteResourceMaps(record, cache, budget);
}

void CompleteResourceMaps(TPatchRec& record, BitmapIconCache& cache, ExpansionBudget& budget) {
    if (record.Data.empty()) return;
    CoveredRanges covered;
    for (const TRespackRec& pack : record.Data.front().Respacks) {
        for (const TChangeRec& change : pack.Changes) covered.Add(change.Offset, change.To.size());
    }
    const std::size_t count = record.Data.front().Resmaps.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TDataRec& block = record.Data.front();
        if (covered.Covers(block.Resmaps[i].Offset)) continue;
        const std::size_t packsBefore = block.Respacks.size();
        ImportBitmapIcons(record, static_cast<int>(i), cache, budget);
        const TDataRec& after = record.Data.front();
        for (std::size_t p = packsBefore; p < after.Respacks.size(); ++p) {
            for (const TChangeRec& change : after.Respacks[p].Changes) covered.Add(change.Offset, change.To.size());
        }
    }
}

}  // namespace tessolan
