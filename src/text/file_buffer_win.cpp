#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "text/errors.h"
#include "text/file_buffer.h"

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
    const Handle file(::CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        // What cannot even be looked at counts as missing; what exists but will not open (a folder
        // among them) is denied.
        if (::GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES) return false;
        throw InOutError(kErrAccessDenied);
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
        // Cut short or failing: fewer bytes than the file's size could be read.
        if (!::ReadFile(file.Get(), data + done, want, &got, nullptr) || got == 0) throw InOutError(kErrReadBeyondEnd);
        done += got;
    }
    return true;
}

}  // namespace tessolan
