#include <fcntl.h>
#include <sys/stat.h>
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

class HistoryFile::Impl {
public:
    ~Impl() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int m_fd = -1;
    std::filesystem::path m_path;
    State m_state = State::None;
    Distrust m_why = Distrust::None;
    std::string m_bytes;
    uint64_t m_size = 0;  // the file's size now
    bool m_new = false;
};

HistoryFile::HistoryFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
HistoryFile::HistoryFile(HistoryFile&&) noexcept = default;
HistoryFile& HistoryFile::operator=(HistoryFile&&) noexcept = default;
HistoryFile::~HistoryFile() = default;

HistoryFile HistoryFile::Open(const std::filesystem::path& path, const std::filesystem::path& firmwarePath,
                              uint64_t maxBytes, bool create) {
    auto impl = std::make_unique<Impl>();
    impl->m_path = path;
    // O_NONBLOCK: a FIFO of that name must not hang the open.
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!create) return HistoryFile(std::move(impl));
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
        }
        throw Failure("Cannot open the history", err, path);
    }
    impl->m_fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw Failure("Cannot read the history", errno, path);
    impl->m_state = State::Untrusted;
    struct stat firmware {};
    const bool ownerKnown = ::stat(firmwarePath.c_str(), &firmware) == 0;
    if (!S_ISREG(st.st_mode)) {
        impl->m_why = Distrust::NotAFile;
    } else if (st.st_uid != ::geteuid() && (!ownerKnown || st.st_uid != firmware.st_uid)) {
        impl->m_why = Distrust::OtherOwner;
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        impl->m_why = Distrust::OthersMayWrite;
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        impl->m_why = Distrust::TooLarge;
    }
    if (impl->m_why != Distrust::None) {
        ::close(fd);
        impl->m_fd = -1;
        return HistoryFile(std::move(impl));
    }
    impl->m_bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < impl->m_bytes.size()) {
        const ssize_t n = ::pread(fd, impl->m_bytes.data() + done, impl->m_bytes.size() - done,
                                  static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure("Cannot read the history", errno, path);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    impl->m_bytes.resize(done);
    impl->m_size = done;
    impl->m_state = State::Trusted;
    return HistoryFile(std::move(impl));
}

void HistoryFile::CreateIfMissing(const std::filesystem::path& path, const std::filesystem::path& firmwarePath) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return;
        throw Failure("Cannot create the history", errno, path);
    }
    struct stat firmware {};
    if (::geteuid() == 0 && ::stat(firmwarePath.c_str(), &firmware) == 0 && firmware.st_uid != 0)
        (void)!::fchown(fd, firmware.st_uid, firmware.st_gid);
    ::close(fd);
}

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

const std::string& HistoryFile::Bytes() const noexcept {
    return m_impl->m_bytes;
}

void HistoryFile::WriteAt(uint64_t size, std::string_view bytes) {
    const int fd = m_impl->m_fd;
    if (size < m_impl->m_size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        throw Failure("Cannot write the history", errno, m_impl->m_path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure("Cannot write the history", errno, m_impl->m_path);
        }
        done += static_cast<std::size_t>(n);
    }
    m_impl->m_size = size + bytes.size();
    if (::fsync(fd) != 0) throw Failure("Cannot write the history", errno, m_impl->m_path);
    if (m_impl->m_new) {
        FlushFolderOf(m_impl->m_path);
        m_impl->m_new = false;
    }
}

}  // namespace tessolan
