/*
 * Implements InputFile on POSIX descriptors. Open yields an object only for a regular file, and
 * its size is fixed at that moment. ReadAt passes its own offset to each read, so calls share no
 * file position. Failures leave as InOutError, with errno first mapped by ReadErrorCode.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text/errors.h"
#include "text/text_file.h"

namespace tessolan {

int ReadErrorCode(int err) noexcept {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return kErrFileNotFound;
    case ENAMETOOLONG:
    case ELOOP: return kErrInvalidFilename;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrAccessDenied;
    // An errno without a code of its own passes through as its number.
    default: return err;
    }
}

InputFile InputFile::Open(const std::filesystem::path& path) {
    if (path.empty()) throw InOutError(kErrFileNotFound);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = -1;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started later; O_NOCTTY keeps a terminal
        // from becoming the controlling one.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw InOutError(ReadErrorCode(errno));
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer is about the very file that will be
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw InOutError(kErrAccessDenied);
    }
    return InputFile(fd, static_cast<uint64_t>(st.st_size));
}

void InputFile::Close() noexcept {
    if (m_handle >= 0) ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

std::size_t InputFile::ReadAt(uint64_t offset, char* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // pread may return less than asked, so the loop goes on from offset + done until count is
        // reached or the file ends.
        const ssize_t n = ::pread(static_cast<int>(m_handle), out + done, count - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw InOutError(ReadErrorCode(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace tessolan
