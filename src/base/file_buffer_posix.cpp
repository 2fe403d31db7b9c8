#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_buffer.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace tessolan {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

bool ReadRegularFile(const std::filesystem::path& path, FileBuffer& buffer) {
    return ReadRegularFile(path.c_str(), buffer);
}

bool ReadRegularFile(const std::filesystem::path::value_type* name, FileBuffer& buffer) {
    // Without O_NONBLOCK a pipe's open would wait for a writer that never comes.
    int opened = -1;
    do {
        opened = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (opened < 0 && errno == EINTR);
    const Descriptor fd(opened);
    if (fd.Get() < 0) {
        // What cannot even be looked at counts as missing; what exists but will not open fails
        // with the system's reason.
        const int err = errno;
        struct stat st {};
        if (::stat(name, &st) != 0) return false;
        throw InOutError(ReadErrorCode(err));
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) throw InOutError(kErrAccessDenied);

    const auto size = static_cast<std::size_t>(st.st_size);
    char* data = buffer.Resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd.Get(), data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw InOutError(ReadErrorCode(errno));
        }
        // Cut short: the file ends before the size it had when it was opened.
        if (n == 0) throw InOutError(kErrReadBeyondEnd);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace tessolan
