#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tessolan {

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

    // The file's length in bytes.
    int64_t Size();
    // Cuts the file to size bytes (a put-back of bytes that extended it).
    void Truncate(int64_t size);
    // Flushes the bytes written so far to disk.
    void Flush();

    class Impl;

private:
    explicit FirmwareFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// count raw bytes at offset of the file at path, opened and closed by the call; "" on any failure.
std::string ReadFileChars(const std::filesystem::path& path, int32_t offset, int32_t count) noexcept;

}  // namespace tessolan
