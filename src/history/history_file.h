#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "firmware/journal_file.h"
#include "history/history.h"
#include "text/errors.h"

namespace tessolan {

// The history could not be read, made or written: the reason and, on a line of its own, the file.
class HistoryError : public FileError {
public:
    HistoryError(const std::string& reason, const std::filesystem::path& file);
};

// The history file beside a firmware, where the platforms differ. It gets the journal's
// protections: made as a new file, never through a link, its owner's only; an existing one is
// believed only when it is a plain file with one name that is no link, belongs to us or to the
// firmware's owner, that nobody else may write and that is not larger than a history of that
// firmware can be. Its bytes are read as they are needed, never all at once.
class HistoryFile : public HistorySource {
public:
    enum class State { None, Trusted, Untrusted };
    enum class Access { Read, Write, Create };

    // Opens the file at path for reading only, for reading and writing, or for that after a missing
    // one was made empty (Create). None: there is none (Read, Write). Untrusted: nothing is opened
    // and Why() tells why. Throws HistoryError when it cannot be opened or made.
    static HistoryFile Open(const std::filesystem::path& path, const std::filesystem::path& firmwarePath,
                            uint64_t maxBytes, Access access);

    HistoryFile(HistoryFile&&) noexcept;
    HistoryFile& operator=(HistoryFile&&) noexcept;
    ~HistoryFile() override;

    State Found() const noexcept;
    Distrust Why() const noexcept;

    // Trusted: the file's size now, and its bytes. Read throws HistoryError.
    uint64_t Size() const override;
    void Read(uint64_t offset, std::size_t count, std::string& out) override;

    // Whether bytes more can be written as far as the system tells before they are: the room left
    // on its disk and the largest file the process may write.
    bool HasRoomFor(uint64_t bytes) const;
    // Cuts the file to size, writes bytes from there and flushes it (and its folder after it was
    // made). Throws HistoryError.
    void WriteAt(uint64_t size, std::string_view bytes);
    // Lets go of the file (before it is renamed); nothing more may be read or written.
    void Close() noexcept;

    class Impl;

private:
    explicit HistoryFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tessolan
