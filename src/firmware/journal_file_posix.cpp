/*
 * Makes, flushes, removes and examines a firmware's journal through POSIX descriptors. CreateNew
 * opens a descriptor that the JournalFile object owns; WriteAndFlush then makes the bytes durable
 * before the folder entry, and Remove ends the journal while the descriptor is still open.
 * InspectJournal and RemoveJournal work from a path alone, for a journal left by an earlier run.
 * The two sides must agree: the owner and mode that CreateNew gives a file are what InspectJournal
 * later demands of it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "firmware/journal_file.h"

namespace tessolan {

// Folds related errno values into one code, so EDQUOT reads as a full disk just as ENOSPC does. A
// value not listed passes through unchanged.
int SidecarCodeForErrno(int err) noexcept {
    switch (err) {
    case ENOENT: return kErrFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kErrAccessDenied;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    default: return err;
    }
}

void FlushFolderOf(const std::filesystem::path& file) {
    const auto parent = file.parent_path();
    // A bare name such as "fw.cla-journal" has an empty parent, so the current folder is opened
    // instead.
    const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

namespace {

std::string Reason(int err) {
    return InOutError::TextFor(SidecarCodeForErrno(err));
}

}  // namespace

// Owns the descriptor: destruction closes it and leaves the name in the folder. After a move the
// old JournalFile holds a null m_impl and must not be used.
class JournalFile::Impl {
public:
    Impl(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}
    ~Impl() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int m_fd;
    std::filesystem::path m_path;
};

JournalFile::JournalFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
JournalFile::JournalFile(JournalFile&&) noexcept = default;
JournalFile& JournalFile::operator=(JournalFile&&) noexcept = default;
JournalFile::~JournalFile() = default;

JournalFile JournalFile::CreateNew(const std::filesystem::path& path, const std::filesystem::path& firmwarePath) {
    // O_CREAT with O_EXCL fails with EEXIST even for a dangling link. Mode 0600 leaves the group
    // and other write bits clear, which InspectJournal requires.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST) throw JournalFailure(JournalStep::InTheWay, path);
        throw JournalFailure(JournalStep::Create, path, Reason(err));
    }
    auto impl = std::make_unique<Impl>(fd, path);
    // Run as root (sudo) on a user's firmware, the journal goes to that user, so that their own
    // next open may trust it.
    struct stat firmware {};
    // The result is ignored: if the hand-over fails, the journal stays root's, and that user's
    // InspectJournal cannot open it and reports OtherOwner.
    if (::geteuid() == 0 && ::stat(firmwarePath.c_str(), &firmware) == 0 && firmware.st_uid != 0)
        (void)!::fchown(fd, firmware.st_uid, firmware.st_gid);
    return JournalFile(std::move(impl));
}

// A write may take only part of the bytes: if 60 of 100 go out, the next pass starts at offset 60
// with 40 left. A signal before anything was written just repeats the call.
void JournalFile::WriteAndFlush(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_impl->m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw JournalFailure(JournalStep::Write, m_impl->m_path, Reason(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(m_impl->m_fd) != 0) throw JournalFailure(JournalStep::Write, m_impl->m_path, Reason(errno));
    FlushFolderOf(m_impl->m_path);
}

void JournalFile::Remove() {
    if (::unlink(m_impl->m_path.c_str()) == 0) {
        FlushFolderOf(m_impl->m_path);
        return;
    }
    // Saved because the calls below overwrite errno; the exception gives the reason unlink failed.
    // Truncation counts as success only once it is flushed too.
    const int err = errno;
    if (::ftruncate(m_impl->m_fd, 0) == 0 && ::fsync(m_impl->m_fd) == 0) return;
    throw JournalFailure(JournalStep::Commit, m_impl->m_path, Reason(err));
}

LeftoverJournal InspectJournal(const std::filesystem::path& path, const std::filesystem::path& firmwarePath,
                               uint64_t maxBytes) {
    LeftoverJournal found;
    // O_NONBLOCK: a FIFO of that name must not hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return found;
        // Not even readable: say what it is from its entry, without believing it.
        struct stat st {};
        // lstat describes the link itself. If the name vanished since the open, there is no
        // journal; for other failures the open's error is the one reported.
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return found;
            throw InOutError(SidecarCodeForErrno(err));
        }
        found.Found = LeftoverJournal::State::Untrusted;
        // With O_NOFOLLOW, opening a link fails with ELOOP.
        if (err == ELOOP || S_ISLNK(st.st_mode)) {
            found.Why = Distrust::Link;
        } else if (!S_ISREG(st.st_mode)) {
            found.Why = Distrust::NotAFile;
        } else if (st.st_uid != ::geteuid()) {
            found.Why = Distrust::OtherOwner;
        } else {
            // Our own regular file that cannot be opened is an error for the caller, not a matter
            // of distrust.
            throw InOutError(SidecarCodeForErrno(err));
        }
        return found;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the checks and the read concern the same file
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) throw InOutError(SidecarCodeForErrno(errno));
    // Set ahead of the checks so that each early return needs only its reason; Trusted is set
    // after the bytes are read.
    found.Found = LeftoverJournal::State::Untrusted;
    if (!S_ISREG(st.st_mode)) {
        found.Why = Distrust::NotAFile;
        return found;
    }
    struct stat firmware {};
    const bool ownerKnown = ::stat(firmwarePath.c_str(), &firmware) == 0;
    // With root running on a firmware of user 1000, a journal of user 0 or 1000 passes and one of
    // 1001 does not. If the firmware cannot be examined, only our own uid passes.
    if (st.st_uid != ::geteuid() && (!ownerKnown || st.st_uid != firmware.st_uid)) {
        found.Why = Distrust::OtherOwner;
        return found;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        found.Why = Distrust::OthersMayWrite;
        return found;
    }
    // Checked before the buffer is allocated, so the limit also bounds memory; a file of exactly
    // maxBytes is accepted.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        found.Why = Distrust::TooLarge;
        return found;
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw InOutError(SidecarCodeForErrno(errno));
        }
        // The file became shorter after fstat; the resize below cuts off the unread zero filler.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    found.Found = LeftoverJournal::State::Trusted;
    found.Bytes = std::move(bytes);
    return found;
}

void RemoveJournal(const std::filesystem::path& path) {
    // A file already gone counts as removed, and the folder is still flushed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw JournalFailure(JournalStep::Remove, path, Reason(errno));
    FlushFolderOf(path);
}

}  // namespace tessolan
