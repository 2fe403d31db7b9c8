/*
 * Moves and closes file handles, reads a file whole and cuts text into lines. A handle has one
 * owner at a time, and -1 marks an object that owns none. The opening and reading themselves are
 * done by InputFile's system-dependent methods.
 */
#include "text/text_file.h"

#include <utility>

#include "text/errors.h"
#include "text/lines.h"

namespace tessolan {

InputFile::InputFile(InputFile&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)), m_size(other.m_size) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    // Without this check a self-move would close the handle it is about to keep.
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, -1);
        m_size = other.m_size;
    }
    return *this;
}

InputFile::~InputFile() {
    Close();
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    InputFile file = InputFile::Open(path);
    // Checked before the cast below, which could cut a 64-bit size short.
    if (file.Size() > std::string().max_size()) throw InOutError(kErrAccessDenied);
    // One read of the whole file: patch files with embedded data run to megabytes.
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    if (file.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) throw InOutError(kErrReadBeyondEnd);
    return bytes;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&lines](std::string_view line, std::size_t) { lines.emplace_back(line); });
    return lines;
}

}  // namespace tessolan
