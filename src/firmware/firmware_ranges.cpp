#include <algorithm>
#include <vector>

#include "base/file_buffer.h"
#include "firmware/firmware_file.h"
#include "firmware/offset_range.h"
#include "text/errors.h"

namespace tessolan {

namespace {

// Ranges that start within this many bytes of a piece's start are read with it; so a firmware is
// read in a few hundred reads however many ranges it has, and the piece buffer stays small.
constexpr int64_t kPieceBytes = int64_t{256} << 10;

void ReadOneByOne(FirmwareFile& file, std::span<const FirmwareRange> ranges, std::span<const uint32_t> indexes,
                  FirmwareRangeSink& sink) {
    for (const uint32_t i : indexes) {
        try {
            const std::string bytes = file.ReadRaw(ranges[i].Offset, ranges[i].Count);
            sink.OnBytes(i, bytes);
        } catch (const InOutError& e) {
            sink.OnFailure(i, e.Code());
        }
    }
}

}  // namespace

void ReadRanges(FirmwareFile& file, std::span<const FirmwareRange> ranges, FirmwareRangeSink& sink) {
    std::vector<uint32_t> all(ranges.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
    ReadRanges(file, ranges, std::move(all), sink);
}

void ReadRanges(FirmwareFile& file, std::span<const FirmwareRange> ranges, std::vector<uint32_t> which,
                FirmwareRangeSink& sink) {
    const std::optional<int64_t> size = file.RegularFileSize();
    // The ranges to read in pieces stay in which, the others leave it.
    std::vector<uint32_t> direct;
    std::size_t planned = 0;
    for (const uint32_t i : which) {
        const FirmwareRange& range = ranges[i];
        try {
            CheckReadStart(range.Offset);
        } catch (const InOutError& e) {
            sink.OnFailure(i, e.Code());
            continue;
        }
        if (range.Count <= 0) {
            sink.OnBytes(i, {});
        } else if (!size) {
            direct.push_back(i);
        } else if (int64_t{range.Offset} + range.Count > *size) {
            sink.OnFailure(i, kErrReadBeyondEnd);
        } else {
            which[planned++] = i;
        }
    }
    which.resize(planned);
    ReadOneByOne(file, ranges, direct, sink);

    std::sort(which.begin(), which.end(), [&](uint32_t a, uint32_t b) { return ranges[a].Offset < ranges[b].Offset; });
    const std::vector<uint32_t>& sorted = which;
    FileBuffer piece;
    for (std::size_t first = 0; first < sorted.size();) {
        const int64_t start = ranges[sorted[first]].Offset;
        int64_t end = start;
        std::size_t last = first;
        // Every range that starts inside the piece, or inside a long range already taken in.
        while (last < sorted.size() && ranges[sorted[last]].Offset < std::max(end, start + kPieceBytes)) {
            end = std::max(end, int64_t{ranges[sorted[last]].Offset} + ranges[sorted[last]].Count);
            ++last;
        }
        const std::span<const uint32_t> members(sorted.data() + first, last - first);
        first = last;

        const auto length = static_cast<std::size_t>(end - start);
        char* data = piece.Resize(length);
        bool read = false;
        try {
            read = file.ReadAt(start, data, length) == length;
        } catch (const InOutError&) {
        }
        if (!read) {
            ReadOneByOne(file, ranges, members, sink);
            continue;
        }
        for (const uint32_t i : members) {
            sink.OnBytes(
                i, std::string_view(data + (ranges[i].Offset - start), static_cast<std::size_t>(ranges[i].Count)));
        }
    }
}

}  // namespace tessolan
