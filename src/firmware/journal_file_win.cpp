/*
 * Makes, flushes, removes and examines a firmware's journal through Win32 handles. CreateNew keeps
 * an exclusive handle inside the JournalFile object, WriteAndFlush fills the file through it, and
 * Remove gives the handle up before deleting by path. InspectJournal and RemoveJournal take a path
 * alone, for a journal left by an earlier run. Failures while making, writing or removing become
 * JournalError, while those met when inspecting become InOutError with the raw Windows code.
 */
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "firmware/journal_file.h"

// Windows has no folder flush: NTFS logs the creation and removal of a name in its own metadata
// journal, and FlushFileBuffers on the journal file writes the file's data and size. The journal
// gets the folder's inherited permissions; its owner and permissions are not checked on the way
// back in, only that it is a plain file and no link.

namespace tessolan {

namespace {

// Windows has two codes for a full disk; both yield the same text here. Other codes are passed on
// as they are.
std::string Reason(DWORD err) {
    switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return InOutError::TextFor(kErrDiskFull);
    default: return InOutError::TextFor(static_cast<int>(err));
    }
}

}  // namespace

class JournalFile::Impl {
public:
    Impl(HANDLE handle, std::filesystem::path path) : m_handle(handle), m_path(std::move(path)) {}
    ~Impl() { Close(); }
    // Resetting the handle makes a second call harmless: Remove closes early and the destructor
    // closes again.
    void Close() {
        if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    HANDLE m_handle;
    std::filesystem::path m_path;
};

JournalFile::JournalFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
JournalFile::JournalFile(JournalFile&&) noexcept = default;
JournalFile& JournalFile::operator=(JournalFile&&) noexcept = default;
JournalFile::~JournalFile() = default;

JournalFile JournalFile::CreateNew(const std::filesystem::path& path, const std::filesystem::path&) {
    // CREATE_NEW fails for any name already there, a link included, and never follows one.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) throw JournalFailure(JournalStep::InTheWay, path);
        throw JournalFailure(JournalStep::Create, path, Reason(err));
    }
    return JournalFile(std::make_unique<Impl>(handle, path));
}

// WriteFile counts in a 32-bit DWORD, so a pass is capped at 1 GiB: 2.5 GiB goes out as 1, 1 and
// 0.5 GiB. The loop advances by what was really written, and the flush follows once all bytes are
// handed over.
void JournalFile::WriteAndFlush(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(m_impl->m_handle, bytes.data() + done, chunk, &put, nullptr))
            throw JournalFailure(JournalStep::Write, m_impl->m_path, Reason(::GetLastError()));
        // A successful call that wrote nothing would repeat forever, so it is treated as a full
        // disk.
        if (put == 0) throw JournalFailure(JournalStep::Write, m_impl->m_path, Reason(ERROR_DISK_FULL));
        done += put;
    }
    if (!::FlushFileBuffers(m_impl->m_handle))
        throw JournalFailure(JournalStep::Write, m_impl->m_path, Reason(::GetLastError()));
}

void JournalFile::Remove() {
    // Must come first: the handle was opened without FILE_SHARE_DELETE, so deleting by path would
    // fail while it is open. Afterwards this object can no longer write.
    m_impl->Close();
    if (::DeleteFileW(m_impl->m_path.c_str())) return;
    // Saved before the fallback replaces the last error; if emptying fails too, the exception
    // tells why the deletion failed.
    const DWORD err = ::GetLastError();
    // Emptied instead: the next recovery drops an empty journal.
    const HANDLE handle = ::CreateFileW(m_impl->m_path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        // The emptied file counts as a finished commit only when the flush succeeds, since
        // otherwise the old contents might return after a crash.
        const bool flushed = ::FlushFileBuffers(handle);
        ::CloseHandle(handle);
        if (flushed) return;
    }
    throw JournalFailure(JournalStep::Commit, m_impl->m_path, Reason(err));
}

LeftoverJournal InspectJournal(const std::filesystem::path& path, const std::filesystem::path&, uint64_t maxBytes) {
    LeftoverJournal found;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, and FILE_FLAG_BACKUP_SEMANTICS lets a
    // folder be opened, so both reach the checks below instead of failing here. Sharing only reads
    // keeps writers out during the inspection.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        // A missing folder means no journal, just as a missing file does; any other failure is
        // thrown.
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return found;
        throw InOutError(static_cast<int>(err));
    }
    struct Closer {
        HANDLE handle;
        ~Closer() { ::CloseHandle(handle); }
    } closer{handle};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) throw InOutError(static_cast<int>(::GetLastError()));
    // Stands for every early return below, which adds only its reason; it becomes Trusted once the
    // bytes are read.
    found.Found = LeftoverJournal::State::Untrusted;
    // Tested before the folder attribute because a link to a folder carries both, and it is
    // reported as a link.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        found.Why = Distrust::Link;
        return found;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        found.Why = Distrust::NotAFile;
        return found;
    }
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301. The cast must precede
    // the shift, as a 32-bit value cannot be shifted by 32.
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Refuses an oversized file before its buffer is allocated; a size equal to maxBytes passes.
    if (size > maxBytes) {
        found.Why = Distrust::TooLarge;
        return found;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handle, bytes.data() + done, chunk, &got, nullptr))
            throw InOutError(static_cast<int>(::GetLastError()));
        // End of file before the expected size; the resize below keeps only the bytes actually
        // read.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    found.Found = LeftoverJournal::State::Trusted;
    found.Bytes = std::move(bytes);
    return found;
}

void RemoveJournal(const std::filesystem::path& path) {
    if (!::DeleteFileW(path.c_str())) {
        const DWORD err = ::GetLastError();
        // A file already gone counts as removed, so calling this twice does no harm.
        if (err != ERROR_FILE_NOT_FOUND) throw JournalFailure(JournalStep::Remove, path, Reason(err));
    }
}

}  // namespace tessolan
