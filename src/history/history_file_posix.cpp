/*
 * Opens, checks, reads and rewrites a history on POSIX systems through one descriptor held in
 * Impl. Open settles whether the file is absent, refused or usable; only the usable case leaves a
 * descriptor and a size behind, and Size, Read, HasRoomFor and WriteAt rely on both. WriteAt keeps
 * the remembered size in step with the file, so later calls need no new stat. After Close, no call
 * that uses the descriptor may follow.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "firmware/journal_file.h"
#include "history/history_file.h"

namespace tessolan {

namespace {

HistoryError Failure(const char* what, int err, const std::filesystem::path& path) {
    return HistoryError(std::string(what) + " (" + InOutError::TextFor(SidecarCodeForErrno(err)) + ")", path);
}

}  // namespace

// Owns the descriptor: -1 means none, so an exception or early return after a successful open
// still closes it exactly once.
class HistoryFile::Impl {
public:
    ~Impl() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int m_fd = -1;
    std::filesystem::path m_path;
    State m_state = State::None;
    Distrust m_why = Distrust::None;
    uint64_t m_size = 0;  // the file's size now
    // Set when Open made the file; WriteAt then flushes the folder too, once.
    bool m_new = false;
};

HistoryFile::HistoryFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// A moved-from object holds no Impl, so it may only be destroyed or assigned to.
HistoryFile::HistoryFile(HistoryFile&&) noexcept = default;
HistoryFile& HistoryFile::operator=(HistoryFile&&) noexcept = default;
HistoryFile::~HistoryFile() = default;

HistoryFile HistoryFile::Open(const std::filesystem::path& path, const std::filesystem::path& firmwarePath,
                              uint64_t maxBytes, Access access) {
    auto impl = std::make_unique<Impl>();
    impl->m_path = path;
    const int mode = access == Access::Read ? O_RDONLY : O_RDWR;
    // O_NONBLOCK: a FIFO of that name must not hang the open.
    int fd = ::open(path.c_str(), mode | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool creating = false;
    if (fd < 0 && errno == ENOENT) {
        if (access != Access::Create) return HistoryFile(std::move(impl));
        creating = true;
        // O_EXCL makes this fail if the name appeared since the first open, so a file made by
        // someone else is never taken for a new one.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            impl->m_new = true;
            // Run as root (sudo) on a user's firmware, the history goes to that user.
            struct stat firmware {};
            if (::geteuid() == 0 && ::stat(firmwarePath.c_str(), &firmware) == 0 && firmware.st_uid != 0)
                (void)!::fchown(fd, firmware.st_uid, firmware.st_gid);
        }
    }
    if (fd < 0) {
        // Saved first, because lstat may overwrite errno.
        const int err = errno;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            impl->m_state = State::Untrusted;
            if (err == ELOOP || S_ISLNK(st.st_mode)) {
                impl->m_why = Distrust::Link;
                return HistoryFile(std::move(impl));
            }
            if (!S_ISREG(st.st_mode)) {
                impl->m_why = Distrust::NotAFile;
                return HistoryFile(std::move(impl));
            }
            if (st.st_uid != ::geteuid()) {
                impl->m_why = Distrust::OtherOwner;
                return HistoryFile(std::move(impl));
            }
            impl->m_state = State::None;
        }
        throw Failure(creating ? "Cannot create the history" : "Cannot open the history", err, path);
    }
    impl->m_fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw Failure("Cannot read the history", errno, path);
    // Untrusted until every check below has passed. They use fstat on the open descriptor, so they
    // judge the very file that will be read, even if the name is replaced meanwhile.
    impl->m_state = State::Untrusted;
    struct stat firmware {};
    // Lets root use a user's history: with effective uid 0 and a firmware owned by 1000, a history
    // of 1000 passes and one of 1001 does not. If the firmware can't be examined, only our own
    // files pass.
    const bool ownerKnown = ::stat(firmwarePath.c_str(), &firmware) == 0;
    if (!S_ISREG(st.st_mode)) {
        impl->m_why = Distrust::NotAFile;
    } else if (st.st_uid != ::geteuid() && (!ownerKnown || st.st_uid != firmware.st_uid)) {
        impl->m_why = Distrust::OtherOwner;
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        impl->m_why = Distrust::OthersMayWrite;
    } else if (st.st_nlink > 1) {
        // Another name would let a write through this one change another firmware's history.
        impl->m_why = Distrust::HardLinks;
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        impl->m_why = Distrust::TooLarge;
    }
    if (impl->m_why != Distrust::None) {
        ::close(fd);
        // Keeps the destructor from closing the same number again.
        impl->m_fd = -1;
        return HistoryFile(std::move(impl));
    }
    impl->m_size = static_cast<uint64_t>(st.st_size);
    impl->m_state = State::Trusted;
    return HistoryFile(std::move(impl));
}

uint64_t HistoryFile::Size() const {
    return m_impl->m_size;
}

// Loops because pread may return fewer bytes than asked. After a throw, out has its full length
// but only part of its content.
void HistoryFile::Read(uint64_t offset, std::size_t count, std::string& out) {
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_impl->m_fd, out.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure("Cannot read the history", errno, m_impl->m_path);
        }
        if (n == 0) throw Failure("Cannot read the history", EIO, m_impl->m_path);  // cut shorter meanwhile
        done += static_cast<std::size_t>(n);
    }
}

// A failed query counts as room. With a file limit of 1000 and a size of 900, 100 bytes fit and
// 101 do not.
bool HistoryFile::HasRoomFor(uint64_t bytes) const {
    struct statvfs fs {};
    if (::fstatvfs(m_impl->m_fd, &fs) == 0 && static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < bytes) return false;
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           m_impl->m_size + bytes <= static_cast<uint64_t>(limit.rlim_cur);
}

// May be called twice. Found() and Size() keep their last answers.
void HistoryFile::Close() noexcept {
    if (m_impl->m_fd >= 0) ::close(m_impl->m_fd);
    m_impl->m_fd = -1;
}

HistoryFile::State HistoryFile::Found() const noexcept {
    return m_impl->m_state;
}

Distrust HistoryFile::Why() const noexcept {
    return m_impl->m_why;
}

void HistoryFile::WriteAt(uint64_t size, std::string_view bytes) {
    const int fd = m_impl->m_fd;
    if (size < m_impl->m_size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        throw Failure("Cannot write the history", errno, m_impl->m_path);
    // Follows the cut at once, then grows with each piece written, so it stays right if a later
    // write throws. For a file of 100, WriteAt(80, 30 bytes) goes to 80, then 110.
    m_impl->m_size = std::min(m_impl->m_size, size);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure("Cannot write the history", errno, m_impl->m_path);
        }
        done += static_cast<std::size_t>(n);
        m_impl->m_size = std::max(m_impl->m_size, size + done);
    }
    if (::fsync(fd) != 0) throw Failure("Cannot write the history", errno, m_impl->m_path);
    if (m_impl->m_new) {
        // A new file's name lives in its folder, which fsync on the file need not flush. The flag
        // is cleared only after this returns.
        FlushFolderOf(m_impl->m_path);
        m_impl->m_new = false;
    }
}

}  // namespace tessolan
