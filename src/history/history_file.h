#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "firmware/journal_file.h"
#include "text/errors.h"

namespace tessolan {

// The history could not be read, made or written: the reason and, on a line of its own, the file.
class HistoryError : public FileError {
public:
    HistoryError(const std::string& reason, const std::filesystem::path& file);
};

// The history file beside a firmware, where the platforms differ. It gets the journal's
// protections: made as a new file, never through a link, its owner's only; an existing one is
// believed only when it is a plain file that is no link, belongs to us or to the firmware's owner,
// that nobody else may write and that is not larger than a history of that firmware can be.
class HistoryFile {
public:
    enum class State { None, Trusted, Untrusted };

    // Opens the file at path for reading and writing and reads it whole. None: there is none and
    // create is false. With create, a missing one is made empty. Untrusted: nothing is opened and
    // Why() tells why. Throws HistoryError when it cannot be opened, made or read.
    static HistoryFile Open(const std::filesystem::path& path, const std::filesystem::path& firmwarePath,
                            uint64_t maxBytes, bool create);

    // Makes the file empty, owner-only and never through a link, when nothing of its name is there;
    // leaves whatever is there alone. No flush: the caller's next flush of the folder makes the name
    // durable. Throws HistoryError when it cannot be made.
    static void CreateIfMissing(const std::filesystem::path& path, const std::filesystem::path& firmwarePath);

    HistoryFile(HistoryFile&&) noexcept;
    HistoryFile& operator=(HistoryFile&&) noexcept;
    ~HistoryFile();

    State Found() const noexcept;
    Distrust Why() const noexcept;
    const std::string& Bytes() const noexcept;  // Trusted: the whole file as opened (not as written since)

    // Cuts the file to size, writes bytes from there and flushes it (and its folder after it was
    // made). Throws HistoryError.
    void WriteAt(uint64_t size, std::string_view bytes);
    // Lets go of the file (before it is renamed); nothing more may be written.
    void Close() noexcept;

    class Impl;

private:
    explicit HistoryFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tessolan
