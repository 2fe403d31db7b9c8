#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "base/atomic_replace.h"

namespace tessolan {

namespace {

// Creates a file no other writer uses, beside target: two running programs, or two writes racing
// inside one, each get their own. The usual mode of a new file, as the umask leaves it.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temp) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target;
        temp += "." + std::to_string(random() % 1000000000) + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The replaced file's owner and mode go over to its successor.
bool TakeOverOwnerAndMode(int fd, const struct stat& old) {
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root may give a file away; for anyone else the new file stays their own.
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

std::error_code ReplaceAtomically(const std::filesystem::path& target, std::string_view text,
                                  const BeforeRename& beforeRename) {
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    std::filesystem::path temp;
    const int fd = CreateTemporary(target, temp);
    if (fd < 0) return {errno, std::system_category()};
    // What was written must survive an abnormal end, so it reaches the disk before the rename.
    bool ok = WriteAll(fd, text) && (!replacing || TakeOverOwnerAndMode(fd, old)) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && beforeRename) beforeRename(temp);
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return {failure, std::system_category()};
    }
    // The rename itself is kept by flushing the folder; a folder that cannot be flushed is no failure
    // of the write, which has already happened.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}

bool RefusesWrites(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

}  // namespace tessolan
