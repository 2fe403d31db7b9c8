#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "history/history_file.h"

// As with the journal: NTFS logs a new name in its own metadata journal, FlushFileBuffers writes
// the file's data and size; the file gets the folder's inherited permissions, and on the way back
// in only that it is a plain file and no link is checked.

namespace tessolan {

namespace {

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
    std::string m_bytes;
};

HistoryFile::HistoryFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
HistoryFile::HistoryFile(HistoryFile&&) noexcept = default;
HistoryFile& HistoryFile::operator=(HistoryFile&&) noexcept = default;
HistoryFile::~HistoryFile() = default;

HistoryFile HistoryFile::Open(const std::filesystem::path& path, const std::filesystem::path&, uint64_t maxBytes,
                              bool create) {
    auto impl = std::make_unique<Impl>();
    impl->m_path = path;
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_FILE_NOT_FOUND) throw Failure("Cannot open the history", err, path);
        if (!create) return HistoryFile(std::move(impl));
        // CREATE_NEW fails for any name already there, a link included, and never follows one.
        handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) throw Failure("Cannot create the history", ::GetLastError(), path);
    }
    impl->m_handle = handle;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) throw Failure("Cannot read the history", ::GetLastError(), path);
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    impl->m_state = State::Untrusted;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        impl->m_why = Distrust::Link;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        impl->m_why = Distrust::NotAFile;
    } else if (size > maxBytes) {
        impl->m_why = Distrust::TooLarge;
    }
    if (impl->m_why != Distrust::None) {
        ::CloseHandle(handle);
        impl->m_handle = INVALID_HANDLE_VALUE;
        return HistoryFile(std::move(impl));
    }
    impl->m_bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < impl->m_bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(impl->m_bytes.size() - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handle, impl->m_bytes.data() + done, chunk, &got, nullptr))
            throw Failure("Cannot read the history", ::GetLastError(), path);
        if (got == 0) break;
        done += got;
    }
    impl->m_bytes.resize(done);
    impl->m_state = State::Trusted;
    return HistoryFile(std::move(impl));
}

void HistoryFile::CreateIfMissing(const std::filesystem::path& path, const std::filesystem::path&) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return;
    }
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) throw Failure("Cannot create the history", err, path);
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

const std::string& HistoryFile::Bytes() const noexcept {
    return m_impl->m_bytes;
}

void HistoryFile::WriteAt(uint64_t size, std::string_view bytes) {
    const HANDLE handle = m_impl->m_handle;
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        throw Failure("Cannot write the history", ::GetLastError(), m_impl->m_path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(handle, bytes.data() + done, chunk, &put, nullptr))
            throw Failure("Cannot write the history", ::GetLastError(), m_impl->m_path);
        if (put == 0) throw Failure("Cannot write the history", ERROR_DISK_FULL, m_impl->m_path);
        done += put;
    }
    if (!::FlushFileBuffers(handle)) throw Failure("Cannot write the history", ::GetLastError(), m_impl->m_path);
}

}  // namespace tessolan
