#include <windows.h>

#include <algorithm>

#include "base/file_buffer.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace tessolan {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

}  // namespace

bool ReadRegularFile(const std::filesystem::path& path, FileBuffer& buffer) {
    return ReadRegularFile(path.c_str(), buffer);
}

bool ReadRegularFile(const std::filesystem::path::value_type* name, FileBuffer& buffer) {
    // Others may go on writing, or replace the file, meanwhile.
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const Handle file(::CreateFileW(name, GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        // What cannot even be looked at counts as missing; what exists but will not open fails with
        // the system's reason (a folder: access denied).
        const DWORD err = ::GetLastError();
        if (::GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES) return false;
        throw InOutError(ReadErrorCode(static_cast<int>(err)));
    }
    LARGE_INTEGER size{};
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.Get(), &size))
        throw InOutError(kErrAccessDenied);

    const auto total = static_cast<std::size_t>(size.QuadPart);
    char* data = buffer.Resize(total);
    std::size_t done = 0;
    while (done < total) {
        const auto want = static_cast<DWORD>(std::min<std::size_t>(total - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file.Get(), data + done, want, &got, nullptr)) {
            const DWORD err = ::GetLastError();
            if (err != ERROR_HANDLE_EOF) throw InOutError(ReadErrorCode(static_cast<int>(err)));
        }
        // Cut short: the file ends before the size it had when it was opened.
        if (got == 0) throw InOutError(kErrReadBeyondEnd);
        done += got;
    }
    return true;
}

}  // namespace tessolan
