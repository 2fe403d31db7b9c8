/*
 * Opens a history file, judges whether it can be used, and gives reads at an offset and writes
 * that set a new end. Open records its verdict and the size in the Impl that the other methods
 * share, and Found and Why report it. Only a file found Trusted keeps its handle, so Read and
 * WriteAt belong to that state. Failed opens, reads and writes are thrown as HistoryError with the
 * path.
 */
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "history/history_file.h"

// As with the journal: NTFS logs a new name in its own metadata journal, FlushFileBuffers writes
// the file's data and size; the file gets the folder's inherited permissions, and on the way back
// in that it is a plain file with one name and no link is checked.

namespace tessolan {

namespace {

// Callers pass GetLastError as an argument, so the code is taken before the strings built here can
// change it.
HistoryError Failure(const char* what, DWORD err, const std::filesystem::path& path) {
    const int code = err == ERROR_HANDLE_DISK_FULL ? kErrDiskFull : static_cast<int>(err);
    return HistoryError(std::string(what) + " (" + InOutError::TextFor(code) + ")", path);
}

}  // namespace

class HistoryFile::Impl {
public:
    ~Impl() {
        if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    }
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::filesystem::path m_path;
    State m_state = State::None;
    Distrust m_why = Distrust::None;
    // Set by Open for a Trusted file and moved on by WriteAt; it stays 0 for a file that is absent
    // or Untrusted.
    uint64_t m_size = 0;
};

HistoryFile::HistoryFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defaulted here, where Impl is complete, as unique_ptr must see the whole type to destroy it. A
// moved-from object holds a null pointer, so its other methods must not be called.
HistoryFile::HistoryFile(HistoryFile&&) noexcept = default;
HistoryFile& HistoryFile::operator=(HistoryFile&&) noexcept = default;
HistoryFile::~HistoryFile() = default;

HistoryFile HistoryFile::Open(const std::filesystem::path& path, const std::filesystem::path&, uint64_t maxBytes,
                              Access access) {
    auto impl = std::make_unique<Impl>();
    impl->m_path = path;
    const DWORD rights = access == Access::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // The reparse flag opens a link itself instead of its target, and the backup flag lets a
    // folder be opened, so both are judged below rather than followed or failing here. Sharing
    // only reads keeps others from writing or renaming the file meanwhile.
    HANDLE handle = ::CreateFileW(path.c_str(), rights, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        // Only a missing name counts as no history; a missing folder gives another code and
        // throws.
        if (err != ERROR_FILE_NOT_FOUND) throw Failure("Cannot open the history", err, path);
        if (access != Access::Create) return HistoryFile(std::move(impl));
        // CREATE_NEW fails for any name already there, a link included, and never follows one.
        handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) throw Failure("Cannot create the history", ::GetLastError(), path);
    }
    // Stored at once, so that the Impl destructor closes the handle if the next call fails and
    // throws.
    impl->m_handle = handle;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) throw Failure("Cannot read the history", ::GetLastError(), path);
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Distrusted until every test has passed. The link test comes first: a junction has the
    // directory attribute too and must be reported as Link.
    impl->m_state = State::Untrusted;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        impl->m_why = Distrust::Link;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        impl->m_why = Distrust::NotAFile;
    } else if (info.nNumberOfLinks > 1) {
        impl->m_why = Distrust::HardLinks;
    } else if (size > maxBytes) {
        impl->m_why = Distrust::TooLarge;
    }
    if (impl->m_why != Distrust::None) {
        ::CloseHandle(handle);
        // Closed now, so that the caller can rename the file while this object lives; resetting
        // the member keeps the destructor from closing it twice.
        impl->m_handle = INVALID_HANDLE_VALUE;
        return HistoryFile(std::move(impl));
    }
    impl->m_size = size;
    impl->m_state = State::Trusted;
    return HistoryFile(std::move(impl));
}

uint64_t HistoryFile::Size() const {
    return m_impl->m_size;
}

// Fills out with exactly count bytes or throws; after a throw, out is already resized and may be
// partly filled.
void HistoryFile::Read(uint64_t offset, std::size_t count, std::string& out) {
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
        OVERLAPPED at{};
        // The 64-bit position is split in two: 0x100000005 gives Offset 5 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(m_impl->m_handle, out.data() + done, chunk, &got, &at))
            throw Failure("Cannot read the history", ::GetLastError(), m_impl->m_path);
        if (got == 0) throw Failure("Cannot read the history", ERROR_HANDLE_EOF, m_impl->m_path);
        done += got;
    }
}

bool HistoryFile::HasRoomFor(uint64_t bytes) const {
    ULARGE_INTEGER free{};
    const std::filesystem::path folder = m_impl->m_path.parent_path();
    // An unanswered query counts as room enough, leaving WriteAt to find out. A bare file name has
    // no parent, so the current folder is asked.
    if (!::GetDiskFreeSpaceExW(folder.empty() ? L"." : folder.c_str(), &free, nullptr, nullptr)) return true;
    return free.QuadPart >= bytes;
}

void HistoryFile::Close() noexcept {
    if (m_impl->m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_impl->m_handle);
    m_impl->m_handle = INVALID_HANDLE_VALUE;
}

HistoryFile::State HistoryFile::Found() const noexcept {
    return m_impl->m_state;
}

Distrust HistoryFile::Why() const noexcept {
    return m_impl->m_why;
}

// size is both the new length and the place of the first byte. On a file of 500 bytes,
// WriteAt(400, 60 bytes) cuts it to 400 and ends at 460; with empty bytes it only cuts.
void HistoryFile::WriteAt(uint64_t size, std::string_view bytes) {
    const HANDLE handle = m_impl->m_handle;
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        throw Failure("Cannot write the history", ::GetLastError(), m_impl->m_path);
    m_impl->m_size = size;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(handle, bytes.data() + done, chunk, &put, nullptr))
            throw Failure("Cannot write the history", ::GetLastError(), m_impl->m_path);
        if (put == 0) throw Failure("Cannot write the history", ERROR_DISK_FULL, m_impl->m_path);
        done += put;
        // Moved on after each chunk, so that after a throw Size still tells how far the writing
        // came.
        m_impl->m_size = size + done;
    }
    if (!::FlushFileBuffers(handle)) throw Failure("Cannot write the history", ::GetLastError(), m_impl->m_path);
}

}  // namespace tessolan
