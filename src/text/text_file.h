#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessolan {

// A file opened for reading, and only when it is a regular file (a link to one is followed). The
// open never waits: a FIFO, socket or device in a file's place is refused at once instead of
// blocking the program until some writer appears. Every reader of the program's own files (patch
// files, definition files, bitmaps, the settings file) opens them through this.
class InputFile {
public:
    // Failures throw InOutError: 2 when nothing is there, 5 for a folder, a special file or a file
    // the user may not read, otherwise the code the system reports.
    static InputFile Open(const std::filesystem::path& path);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // The file's size when it was opened.
    uint64_t Size() const noexcept { return m_size; }

    // Reads up to count bytes at offset into out and returns how many were read: fewer only where
    // the file ends. A read failure throws InOutError.
    std::size_t ReadAt(uint64_t offset, char* out, std::size_t count);

private:
    InputFile(std::intptr_t handle, uint64_t size) noexcept : m_handle(handle), m_size(size) {}
    void Close() noexcept;

    std::intptr_t m_handle = -1;  // a file descriptor, or a Windows handle; -1 for none
    uint64_t m_size = 0;
};

// The program's code for a system failure (errno, or GetLastError() on Windows) met while opening
// or reading a file.
int ReadErrorCode(int systemError) noexcept;

// The whole file as bytes, read through InputFile: a missing file throws InOutError(2), a folder,
// special or unreadable file InOutError(5), a file that shrinks while it is read InOutError(100).
std::string ReadWholeFile(const std::filesystem::path& path);

// Lines split at CR LF, lone LF and lone CR; a break at the very end gives no empty last line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace tessolan
