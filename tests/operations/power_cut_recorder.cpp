/*
 * Logs, in order, the successful calls that change or flush one watched folder, by standing
 * between the program and the system's file functions. Each __wrap_ function makes the real call
 * through its __real_ twin and reports to one shared Recorder. An open ties its descriptor to a
 * file number, which later writes, truncations and flushes look up, since they carry no path.
 * StartRecording comes first and resets everything; StopRecording hands the log over, and outside
 * a recording calls pass unnoted.
 */
#include "operations/power_cut_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <mutex>
#include <optional>

#include "support/test_support.h"

namespace tessolan::test {

namespace {

// Every public method takes the lock. Open and ByName hold it across the real call as well, so
// that their place in the log matches the order in which they took effect.
class Recorder {
public:
    void Start(const std::filesystem::path& folder) {
        std::lock_guard lock(m_lock);
        // Canonical because NameOf compares it with resolved paths; a symbolic link in the given
        // path would otherwise keep them from matching.
        m_folder = std::filesystem::canonical(folder);
        m_recording = {};
        m_fds.clear();
        m_next = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            const std::string name = entry.path().filename().string();
            m_recording.Names[name] = m_next;
            m_recording.Contents[m_next] = ReadFile(entry.path());
            // Numbers run 0, 1, 2 in the order the directory lists its entries. With one file at
            // the start, the first one created later becomes 1.
            m_recording.Labels[m_next++] = name;
        }
        // From here the two maps part: m_live follows each creation, unlink and rename, while
        // Names stays as the starting point for a replay.
        m_live = m_recording.Names;
        m_watching = true;
    }

    FolderRecording Stop() {
        std::lock_guard lock(m_lock);
        m_watching = false;
        return std::move(m_recording);
    }

    // An open of path with flags, around the real one: notes a file it creates or empties.
    template <typename Real>
    int Open(const char* path, int flags, Real&& real) {
        std::lock_guard lock(m_lock);
        const std::optional<std::string> name = m_watching ? NameOf(path) : std::nullopt;
        struct stat st {};
        // Asked before the real open, since afterwards a file it has just made looks like one that
        // was already there.
        const bool existed = name && ::lstat(path, &st) == 0;
        const int fd = real();
        if (fd < 0 || !name) return fd;
        if (*name == ".") {
            m_fds[fd] = kFolder;
        } else if ((flags & O_CREAT) && !existed) {
            // A new number even for a name used before: create, unlink and create again gives two
            // files, so late writes to the first are not credited to the second.
            m_live[*name] = m_next;
            m_recording.Labels[m_next] = *name;
            m_recording.Ops.push_back(OnName(FileOp::Create, *name, m_next));
            m_fds[fd] = m_next++;
        } else if (const auto it = m_live.find(*name); it != m_live.end()) {
            // Tracked whatever the access mode, because a flush through a read-only descriptor
            // still counts as a flush of the file.
            m_fds[fd] = it->second;
            if (flags & O_TRUNC) m_recording.Ops.push_back(OnFile(FileOp::Truncate, it->second));
        }
        return fd;
    }

    // Runs before the real close. Once the descriptor is free, another thread's open may receive
    // the same number, and a late erase would drop that new entry.
    void Closing(int fd) {
        std::lock_guard lock(m_lock);
        m_fds.erase(fd);
    }

    // The file behind fd when it is one of the folder's and we are watching.
    std::optional<int> FileOf(int fd) {
        std::lock_guard lock(m_lock);
        if (!m_watching) return std::nullopt;
        const auto it = m_fds.find(fd);
        return it == m_fds.end() ? std::nullopt : std::optional<int>(it->second);
    }

    void Note(FileOp op) {
        std::lock_guard lock(m_lock);
        if (m_watching) m_recording.Ops.push_back(std::move(op));
    }

    // unlink and rename: by name, recorded once they succeeded.
    template <typename Call>
    int ByName(FileOp::Kind what, const char* path, const char* newPath, Call&& call) {
        std::lock_guard lock(m_lock);
        const std::optional<std::string> name = m_watching ? NameOf(path) : std::nullopt;
        const std::optional<std::string> newName = m_watching && newPath ? NameOf(newPath) : std::nullopt;
        const int result = call();
        // A rename is noted only when both names lie in the folder; unlink passes a null newPath
        // and so needs no second name.
        if (result != 0 || !name || *name == "." || (newPath && !newName)) return result;
        const auto it = m_live.find(*name);
        if (it == m_live.end()) return result;
        if (what == FileOp::Rename) m_live[*newName] = it->second;
        m_live.erase(*name);
        m_recording.Ops.push_back(OnName(what, *name, 0, newName.value_or("")));
        return result;
    }

private:
    // The name path has in the watched folder, "." for the folder itself; nothing elsewhere.
    std::optional<std::string> NameOf(const char* path) const {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(path, ec);
        if (ec) return std::nullopt;
        // Only the parent is resolved, so a link in the folder goes by its own name and not its
        // target's. The folder's own path fails this test, its parent being another directory, and
        // is left to the next one.
        if (std::filesystem::weakly_canonical(full.parent_path(), ec) == m_folder) return full.filename().string();
        if (std::filesystem::weakly_canonical(full, ec) == m_folder) return ".";
        return std::nullopt;
    }

    // Recursive: a wrapped call made while one is noted must not hang.
    std::recursive_mutex m_lock;
    bool m_watching = false;
    std::filesystem::path m_folder;
    FolderRecording m_recording;
    std::map<std::string, int> m_live;  // the names as they are now
    std::map<int, int> m_fds;           // open descriptors of the folder and its files
    int m_next = 0;
};

Recorder& TheRecorder() {
    // Built on first use, so that a wrapped call made while other static objects are being set up
    // finds it ready.
    static Recorder recorder;
    return recorder;
}

void NoteWrite(int file, int64_t offset, const void* buffer, ssize_t written) {
    if (written <= 0) return;
    // Sized by what was written, not by what was asked: of a 10-byte write that returned 4, the
    // log holds the first 4 bytes.
    std::string bytes(static_cast<const char*>(buffer), static_cast<std::size_t>(written));
    TheRecorder().Note(OnFile(FileOp::Write, file, offset, std::move(bytes)));
}

void NoteIfDone(int result, FileOp op) {
    // A failed flush must stay out of the log, or the calls before it would wrongly count as being
    // on disk.
    if (result == 0) TheRecorder().Note(std::move(op));
}

mode_t ModeArgument(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, unsigned)) : 0;
}

}  // namespace

FileOp OnFile(FileOp::Kind what, int file, int64_t offset, std::string bytes) {
    FileOp op;
    op.What = what;
    op.File = file;
    op.Offset = offset;
    op.Bytes = std::move(bytes);
    return op;
}

FileOp OnName(FileOp::Kind what, std::string name, int file, std::string newName) {
    FileOp op;
    op.What = what;
    op.File = file;
    op.Name = std::move(name);
    op.NewName = std::move(newName);
    return op;
}

void StartRecording(const std::filesystem::path& folder) {
    TheRecorder().Start(folder);
}
FolderRecording StopRecording() {
    return TheRecorder().Stop();
}

std::string Describe(const FolderRecording& recording, const FileOp& op) {
    const auto label = [&](int file) {
        if (file == kFolder) return std::string("the folder");
        const auto it = recording.Labels.find(file);
        return it == recording.Labels.end() ? "file " + std::to_string(file) : it->second;
    };
    switch (op.What) {
    case FileOp::Create: return "create " + op.Name;
    case FileOp::Write:
        return "write " + label(op.File) + " @" + std::to_string(op.Offset) + " +" + std::to_string(op.Bytes.size());
    case FileOp::Truncate: return "truncate " + label(op.File) + " to " + std::to_string(op.Offset);
    case FileOp::Sync: return "flush " + label(op.File);
    case FileOp::Unlink: return "unlink " + op.Name;
    case FileOp::Rename: return "rename " + op.Name + " to " + op.NewName;
    }
    return {};
}

}  // namespace tessolan::test

using tessolan::test::FileOp;
using tessolan::test::TheRecorder;

extern "C" {
// C linkage keeps these names unmangled, as --wrap works on plain symbol names: with --wrap=open,
// a reference to open goes to __wrap_open and one to __real_open reaches the library's function.
int __real_open(const char* path, int flags, ...);
int __real_open64(const char* path, int flags, ...);
int __real_close(int fd);
ssize_t __real_write(int fd, const void* buf, size_t n);
ssize_t __real_pwrite(int fd, const void* buf, size_t n, off_t offset);
ssize_t __real_pwrite64(int fd, const void* buf, size_t n, off64_t offset);
int __real_ftruncate(int fd, off_t size);
int __real_ftruncate64(int fd, off64_t size);
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_unlink(const char* path);
int __real_rename(const char* from, const char* to);

int __wrap_open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = tessolan::test::ModeArgument(flags, args);
    va_end(args);
    // The real call goes in as a lambda so that Open can run it between its check for the file and
    // its note, under one lock.
    return TheRecorder().Open(path, flags, [&] { return __real_open(path, flags, mode); });
}
int __wrap_open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = tessolan::test::ModeArgument(flags, args);
    va_end(args);
    return TheRecorder().Open(path, flags, [&] { return __real_open64(path, flags, mode); });
}
int __wrap_close(int fd) {
    TheRecorder().Closing(fd);
    return __real_close(fd);
}
ssize_t __wrap_write(int fd, const void* buf, size_t n) {
    const auto file = TheRecorder().FileOf(fd);
    // write carries no offset, so the position is read before the call moves it. Descriptors that
    // are not followed skip the lseek, which a pipe would refuse.
    const off_t at = file ? ::lseek(fd, 0, SEEK_CUR) : 0;
    const ssize_t written = __real_write(fd, buf, n);
    if (file) tessolan::test::NoteWrite(*file, at, buf, written);
    return written;
}
ssize_t __wrap_pwrite(int fd, const void* buf, size_t n, off_t offset) {
    const ssize_t written = __real_pwrite(fd, buf, n, offset);
    if (const auto file = TheRecorder().FileOf(fd)) tessolan::test::NoteWrite(*file, offset, buf, written);
    return written;
}
ssize_t __wrap_pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
    const ssize_t written = __real_pwrite64(fd, buf, n, offset);
    if (const auto file = TheRecorder().FileOf(fd)) tessolan::test::NoteWrite(*file, offset, buf, written);
    return written;
}
// The size may lie past the end, so a logged Truncate can also mean that the file grew, filled
// with zeros.
int __wrap_ftruncate(int fd, off_t size) {
    const int result = __real_ftruncate(fd, size);
    if (const auto file = TheRecorder().FileOf(fd))
        tessolan::test::NoteIfDone(result, OnFile(FileOp::Truncate, *file, size));
    return result;
}
int __wrap_ftruncate64(int fd, off64_t size) {
    const int result = __real_ftruncate64(fd, size);
    if (const auto file = TheRecorder().FileOf(fd))
        tessolan::test::NoteIfDone(result, OnFile(FileOp::Truncate, *file, size));
    return result;
}
// For the folder's own descriptor FileOf gives kFolder, so this logs flushes of names as well as
// of bytes.
int __wrap_fsync(int fd) {
    const int result = __real_fsync(fd);
    if (const auto file = TheRecorder().FileOf(fd)) tessolan::test::NoteIfDone(result, OnFile(FileOp::Sync, *file));
    return result;
}
// A data flush also carries the size, which is all our model keeps besides the bytes.
int __wrap_fdatasync(int fd) {
    const int result = __real_fdatasync(fd);
    if (const auto file = TheRecorder().FileOf(fd)) tessolan::test::NoteIfDone(result, OnFile(FileOp::Sync, *file));
    return result;
}
int __wrap_unlink(const char* path) {
    return TheRecorder().ByName(FileOp::Unlink, path, nullptr, [&] { return __real_unlink(path); });
}
int __wrap_rename(const char* from, const char* to) {
    return TheRecorder().ByName(FileOp::Rename, from, to, [&] { return __real_rename(from, to); });
}
}
