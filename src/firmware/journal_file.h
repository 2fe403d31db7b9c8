#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "text/errors.h"

namespace tessolan {

// The failures of the journal file, HardLinks
// takes the number of names as its reason; SizeChanged the sizes expected and found; NotAFile: the
// firmware is a device, a FIFO or a folder.
enum class JournalStep { InTheWay, Create, Write, Commit, Remove, HardLinks, TooLarge, SizeChanged, NotAFile };

// The journal file could not be made, written or removed. The text is the reason and, on a line of
// its own, the file or its folder; without a file (the firmware itself is the trouble) the reason.
// Step() and Detail() (JournalFailure's reason: an input/output text, a number of names, sizes) tell
// the same for a front end that words it itself.
class JournalError : public FileError {
public:
    JournalError(const std::string& reason, const std::filesystem::path& file, JournalStep step = JournalStep::Remove,
                 std::string detail = {});
    JournalStep Step() const noexcept { return m_step; }
    const std::string& Detail() const noexcept { return m_detail; }

private:
    JournalStep m_step;
    std::string m_detail;
};

// The failure texts of the journal file, naming it (or its folder) on a line of its own.

JournalError JournalFailure(JournalStep step, const std::filesystem::path& path, const std::string& reason = {});

// The journal file beside a firmware, where the platforms differ: creating it so that nobody can
// redirect it, flushing it and its folder, and looking at a leftover one before trusting it.
class JournalFile {
public:
    // Creates the file as a new one, never following a link, readable and writable by its owner
    // only (on POSIX, handed to the firmware's owner when we run as root). A file or link of that
    // name already there, or a folder where no file can be made, throws JournalError.
    static JournalFile CreateNew(const std::filesystem::path& path, const std::filesystem::path& firmwarePath);

    JournalFile(JournalFile&&) noexcept;
    JournalFile& operator=(JournalFile&&) noexcept;
    // Closes the file and leaves it where it is: only Remove() ends a journal, so that a crash or
    // a failure that leaves the write keeps the journal for the recovery.
    ~JournalFile();

    // Writes all the bytes, then flushes the file and its folder. Throws JournalError.
    void WriteAndFlush(std::string_view bytes);
    // The commit: removes the file and flushes the folder. When it cannot be removed, it is
    // emptied through the handle instead (an empty journal is dropped by the next recovery).
    // Throws JournalError when neither works.
    void Remove();

    class Impl;

private:
    explicit JournalFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Why a file of the journal's name is not believed.
// HardLinks: the file has more than one name; OtherFirmware: a history that describes another
// firmware version.
enum class Distrust {
    None,
    Link,
    NotAFile,
    OtherOwner,
    OthersMayWrite,
    NotOurs,
    OtherFile,
    TooLarge,
    HardLinks,
    OtherFirmware
};

// A leftover journal as found beside the firmware, before anything in it is believed.
struct LeftoverJournal {
    enum class State { None, Trusted, Untrusted };
    State Found = State::None;
    std::string Bytes;              // Trusted: the whole file
    Distrust Why = Distrust::None;  // Untrusted: why it is not believed
};

// Looks at path without following a link. Trusted only for a regular file that its owner alone can
// write, that belongs to the firmware's owner or to us (on Windows: a regular file that is no link)
// and that holds at most maxBytes; only then is it read. Throws InOutError when the file is there
// but cannot be read.
LeftoverJournal InspectJournal(const std::filesystem::path& path, const std::filesystem::path& firmwarePath,
                               uint64_t maxBytes);

// Removes the file (a link itself, not its target) and flushes its folder; throws JournalError.
void RemoveJournal(const std::filesystem::path& path);

// Renames the file to a free name beside it (NAME.kept, NAME.kept-2, ...) and returns that name;
// an empty path when it cannot be renamed.
std::filesystem::path KeepJournalAside(const std::filesystem::path& path);

// Shared with the other files kept beside a firmware (the history), on POSIX systems: the
// input/output code of an errno value, and a new or removed name in a file's folder made durable
// (best effort, as some file systems refuse to flush a folder; the file's own flush matters most).
int SidecarCodeForErrno(int err) noexcept;
void FlushFolderOf(const std::filesystem::path& file);

}  // namespace tessolan
