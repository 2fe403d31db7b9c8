/*
 * Reads, writes, resizes and identifies one open firmware file through a POSIX descriptor held by
 * Impl. Open checks and locks the descriptor before it hands out an object, and failed system
 * calls leave as InOutError with a code translated from errno. Reads and writes carry their own
 * offset, so no file position is shared between calls. Writing and truncating mark the Impl dirty,
 * and that mark decides whether Flush and Close have to sync.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "firmware/firmware_file.h"
#include "firmware/offset_range.h"
#include "text/errors.h"

namespace tessolan {

namespace {

// Windows error code of the original program for an errno value.
int CodeForErrno(int err) noexcept {
    switch (err) {
    case ENOENT: return kErrFileNotFound;
    case ENAMETOOLONG:
    case EINVAL: return kErrInvalidFilename;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrAccessDenied;
    // flock with LOCK_NB reports a lock held through another open as EWOULDBLOCK, so a second Open
    // ends in a sharing violation.
    case EWOULDBLOCK: return kErrSharingViolation;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    default: return err;
    }
}

[[noreturn]] void ThrowErrno(int err) {
    throw InOutError(CodeForErrno(err));
}

}  // namespace

// Owns the descriptor; -1 means closed. The destructor neither syncs nor reports a failure, so a
// caller who must know that the data reached the disk has to call Flush or Close.
class FirmwareFile::Impl {
public:
    explicit Impl(int fd) : m_fd(fd) {}
    ~Impl() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int m_fd;
    // Set by a successful pwrite or ftruncate and cleared by Flush after a successful fsync, so a
    // failed Flush can be tried again.
    bool m_dirty = false;
};

FirmwareFile::FirmwareFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
FirmwareFile::FirmwareFile(FirmwareFile&&) noexcept = default;
FirmwareFile& FirmwareFile::operator=(FirmwareFile&&) noexcept = default;
FirmwareFile::~FirmwareFile() = default;

FirmwareFile FirmwareFile::Open(const std::filesystem::path& path) {
    if (path.empty()) throw InOutError(kErrFileNotFound);
    // Without O_CREAT a missing file fails with ENOENT instead of being created.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) ThrowErrno(errno);
    // Impl takes the descriptor before the checks below, so their exceptions close it.
    auto impl = std::make_unique<Impl>(fd);
    // The user's read-only mark holds for root too, as the read-only attribute does on Windows.
    struct stat st {};
    if (::fstat(fd, &st) != 0) ThrowErrno(errno);
    // Mode 0444 has none of the three write bits and is refused; 0644 passes through the owner's
    // bit.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw InOutError(kErrAccessDenied);
    // No sharing: a second opener, in this process or another, is refused like on Windows.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) ThrowErrno(errno);
    return FirmwareFile(std::move(impl));
}

bool FirmwareFile::IsOpen() const noexcept {
    return m_impl && m_impl->m_fd >= 0;
}

void FirmwareFile::Close() {
    if (!IsOpen()) return;
    const int fd = m_impl->m_fd;
    // Marked closed before anything can fail: when the throws below happen, the destructor must
    // not close a descriptor number that may already belong to another file.
    m_impl->m_fd = -1;
    const bool dirty = m_impl->m_dirty;
    // errno is saved here because the close that follows could overwrite it. The descriptor is
    // closed even when the sync fails, and the sync error is the one reported first.
    const int syncErr = dirty && ::fsync(fd) != 0 ? errno : 0;
    const int closeErr = ::close(fd) != 0 ? errno : 0;
    if (syncErr) ThrowErrno(syncErr);
    if (closeErr) ThrowErrno(closeErr);
}

std::string FirmwareFile::ReadRaw(int32_t offset, int32_t count) {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    CheckReadStart(offset);
    if (count <= 0) return {};
    std::string bytes(static_cast<std::size_t>(count), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(m_impl->m_fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        // The end of the file before count bytes is an error, not a short result: 10 bytes at
        // offset 95 of a 100-byte file give 5, then 0, then this throw.
        if (n == 0) throw InOutError(kErrReadBeyondEnd);
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

void FirmwareFile::WriteRaw(int32_t offset, std::string_view bytes) {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    // The whole range is checked before the first byte goes out. A system error later in the loop
    // still leaves the earlier bytes written.
    CheckOffsetRange(offset, static_cast<int64_t>(bytes.size()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_impl->m_fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        m_impl->m_dirty = true;
        done += static_cast<std::size_t>(n);
    }
}

std::optional<int64_t> FirmwareFile::RegularFileSize() {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    struct stat st {};
    if (::fstat(m_impl->m_fd, &st) != 0) ThrowErrno(errno);
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

// Unlike ReadRaw, reaching the end of the file gives a short count here, and the caller has to
// compare it with what it asked for.
std::size_t FirmwareFile::ReadAt(int64_t offset, char* out, std::size_t count) {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_impl->m_fd, out + done, count - done,
                                  static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

int64_t FirmwareFile::Size() {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    struct stat st {};
    if (::fstat(m_impl->m_fd, &st) != 0) ThrowErrno(errno);
    return static_cast<int64_t>(st.st_size);
}

void FirmwareFile::Truncate(int64_t size) {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    while (::ftruncate(m_impl->m_fd, static_cast<off_t>(size)) != 0)
        if (errno != EINTR) ThrowErrno(errno);
    m_impl->m_dirty = true;
}

// Device and inode come from the open descriptor, not from a path, so renaming the file does not
// change the answer.
FileIdentity FirmwareFile::Identity() {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    struct stat st {};
    if (::fstat(m_impl->m_fd, &st) != 0) ThrowErrno(errno);
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint32_t>(st.st_nlink),
            S_ISREG(st.st_mode)};
}

void FirmwareFile::Flush() {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    if (!m_impl->m_dirty) return;
    if (::fsync(m_impl->m_fd) != 0) ThrowErrno(errno);
    m_impl->m_dirty = false;
}

}  // namespace tessolan
