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

// Which file an open firmware is, whatever name reached it (device and inode; on Windows the
// volume's serial number and the file index). A journal records it so that it is never applied to
// another file. Links: how many names the file has; Regular: a plain file (not a device, FIFO or
// folder), the only kind beside which files are made for a write.
struct FileIdentity {
    uint64_t Volume = 0;
    uint64_t Index = 0;
    uint32_t Links = 1;
    bool Regular = true;
    bool SameFile(const FileIdentity& other) const noexcept { return Volume == other.Volume && Index == other.Index; }
};

// An existing firmware file opened for reading and writing with no sharing: while it is open no
// other opener, this program included, can open it. Failures throw InOutError with the program's
// codes (2 not found, 5 access denied, 32 held by another opener, 100 read beyond end, ...).
class FirmwareFile {
public:
    // Opens an existing file; never creates one. A file marked read-only (on POSIX: no write
    // permission bit at all) is refused with code 5, also for root, who could write it anyway.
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
    // The file's length in bytes.
    int64_t Size();
    // Cuts the file to size bytes (a put-back of bytes that extended it).
    void Truncate(int64_t size);
    // Flushes the bytes written so far to disk.
    void Flush();
    FileIdentity Identity();

    class Impl;

private:
    explicit FirmwareFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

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

}  // namespace tessolan
