#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace tessolan {

// Holds the bytes of the last file read into it. It only grows, so reading many files through one
// buffer allocates nothing per file.
class FileBuffer {
public:
    FileBuffer() = default;
    ~FileBuffer() { Free(); }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    std::string_view View() const noexcept { return {m_data, m_size}; }
    // Room for size bytes, which become the buffer's contents; earlier contents are not kept.
    char* Resize(std::size_t size);

private:
    void Free() noexcept;

    char* m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    bool m_bulk = false;  // from AllocateBulk rather than operator new
};

// Reads the whole file at path into buffer and returns true. Returns false, the buffer untouched,
// when there is no file of that name. A name that exists but is not a regular file (a folder, a
// device, a pipe: opened without waiting for a writer) throws InOutError(5) ("File access denied");
// one that cannot be opened or read throws the code InputFile gives for the system's reason; a file
// that ends before the size it had when opened throws InOutError(100).
bool ReadRegularFile(const std::filesystem::path& path, FileBuffer& buffer);
// The same for a name in the system's own form, for callers that hold thousands of names.
bool ReadRegularFile(const std::filesystem::path::value_type* name, FileBuffer& buffer);

}  // namespace tessolan
