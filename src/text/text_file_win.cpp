#include <windows.h>

#include <algorithm>

#include "text/errors.h"
#include "text/text_file.h"

namespace tessolan {

namespace {

HANDLE AsHandle(std::intptr_t handle) noexcept {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

// The system's codes are the program's own; a missing folder on the way is a missing file too.
int ReadErrorCode(int err) noexcept {
    return err == ERROR_PATH_NOT_FOUND ? kErrFileNotFound : err;
}

InputFile InputFile::Open(const std::filesystem::path& path) {
    if (path.empty()) throw InOutError(kErrFileNotFound);
    // Others may go on writing, or replace the file (as the settings file is replaced), meanwhile.
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw InOutError(ReadErrorCode(static_cast<int>(::GetLastError())));
    // A device or pipe behind a file name (CON, a named pipe) is no file to read.
    LARGE_INTEGER size{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size) || size.QuadPart < 0) {
        ::CloseHandle(handle);
        throw InOutError(kErrAccessDenied);
    }
    return InputFile(reinterpret_cast<std::intptr_t>(handle), static_cast<uint64_t>(size.QuadPart));
}

void InputFile::Close() noexcept {
    if (m_handle != -1) ::CloseHandle(AsHandle(m_handle));
    m_handle = -1;
}

std::size_t InputFile::ReadAt(uint64_t offset, char* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        OVERLAPPED at{};
        const uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(AsHandle(m_handle), out + done, chunk, &got, &at)) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_HANDLE_EOF) break;
            throw InOutError(ReadErrorCode(static_cast<int>(err)));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace tessolan
