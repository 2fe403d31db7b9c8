#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessolan {

// An existing firmware file opened for reading and writing with no sharing: while it is open no
// other opener, this program included, can open it. Failures throw InOutError with the program's
// codes (2 not found, 5 access denied, 32 held by another opener, 100 read beyond end, ...).
class FirmwareFile {
public:
    // Opens an existing file; never creates one.
    static FirmwareFile Open(const std::filesystem::path& path);

    FirmwareFile(FirmwareFile&&) noexcept;
    FirmwareFile& operator=(FirmwareFile&&) noexcept;
    ~FirmwareFile();  // closes quietly if Close() was not called

    // Flushes written bytes to disk, then closes; a failure of either throws InOutError.
    void Close();
    bool IsOpen() const noexcept;

    // Reads exactly count bytes at offset; fewer bytes left fails with code 100.
    std::string ReadRaw(int32_t offset, int32_t count);
    // Writes the bytes at offset, extending the file when needed.
    void WriteRaw(int32_t offset, std::string_view bytes);

    // The file's size when it is a regular file, whose reads can therefore be planned; nullopt for
    // a device or anything else whose size says nothing about where reads end.
    std::optional<int64_t> RegularFileSize();
    // Up to count bytes at offset into out; fewer only where the file ends. Throws InOutError.
    std::size_t ReadAt(int64_t offset, char* out, std::size_t count);

    class Impl;

private:
    explicit FirmwareFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// count bytes at offset as upper-case hex byte text; count <= 0 gives "" after checking the offset.
std::string ReadHexBytes(FirmwareFile& file, int32_t offset, int32_t count);

// Writes the text's length div 2 bytes at offset. A pair that is not two hex digits throws
// ConversionError("'$<pair>' ...") after the bytes of the pairs before it were written.
void WriteHexBytes(FirmwareFile& file, int32_t offset, std::string_view text);

// One range of a batch read: Count bytes at Offset.
struct FirmwareRange {
    int32_t Offset = 0;
    int32_t Count = 0;
};

// Receives what ReadRanges finds for each range, by the range's index in the list.
class FirmwareRangeSink {
public:
    virtual ~FirmwareRangeSink() = default;
    // The range's bytes; the view is valid only during the call.
    virtual void OnBytes(std::size_t index, std::string_view bytes) = 0;
    // The code of the InOutError that ReadRaw would throw for the range.
    virtual void OnFailure(std::size_t index, int code) = 0;
};

// Gives every range exactly the bytes or the failure that ReadRaw(offset, count) would give, each
// range once, in no particular order. A regular file is read front to back in large pieces that
// skip what no range touches, instead of one read per range; a piece that cannot be read is read
// again range by range so each range gets its own outcome. A file of any other kind, whose end is
// unknown beforehand, is read range by range.
void ReadRanges(FirmwareFile& file, std::span<const FirmwareRange> ranges, FirmwareRangeSink& sink);
// The same for the ranges whose indexes are listed in which. Several threads may read disjoint sets
// of ranges of one file at once; the sink then hears from all of them.
void ReadRanges(FirmwareFile& file, std::span<const FirmwareRange> ranges, std::vector<uint32_t> which,
                FirmwareRangeSink& sink);

// count raw bytes at offset of the file at path, opened and closed by the call; "" on any failure.
std::string ReadFileChars(const std::filesystem::path& path, int32_t offset, int32_t count) noexcept;

// Decodes a whole hex byte text (trailing odd digit ignored) without touching any file.
// Throws ConversionError for the first pair that is not two hex digits.
std::string DecodeHexBytes(std::string_view text);

// True when every pair of the text (trailing odd digit ignored) is two hex digits.
bool IsHexByteText(std::string_view text) noexcept;

// Two upper-case hex digits per byte.
std::string EncodeHexBytes(std::string_view bytes);

}  // namespace tessolan
