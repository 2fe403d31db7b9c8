/*
 * Carries out the firmware file operations on a Win32 handle held by Impl. Open takes the handle
 * without sharing, and failed system calls leave as InOutError with the code from GetLastError.
 * Each transfer gets its position from an OVERLAPPED built by At, so calls do not depend on the
 * handle's current file position. Writing and truncating set a dirty mark, which Flush and Close
 * consult before they flush the system's buffers.
 */
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "firmware/firmware_file.h"
#include "firmware/offset_range.h"
#include "text/errors.h"

namespace tessolan {

namespace {

// The system's error codes are the program's own; only the ways of saying "the disk is full" are
// folded into the one code the user knows for it.
int CodeForError(DWORD err) noexcept {
    switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return kErrDiskFull;
    default: return static_cast<int>(err);
    }
}

[[noreturn]] void ThrowLastError() {
    throw InOutError(CodeForError(::GetLastError()));
}

// Splits a 64-bit position into the two halves the API wants: 0x100000010 becomes Offset 0x10 and
// OffsetHigh 1. The handle is opened without FILE_FLAG_OVERLAPPED, so calls given this structure
// still finish before they return.
OVERLAPPED At(uint64_t position) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    return at;
}

}  // namespace

// Owns the handle; INVALID_HANDLE_VALUE means closed. The destructor drops a CloseHandle failure
// and does not flush, so errors can be seen through Flush and Close.
class FirmwareFile::Impl {
public:
    explicit Impl(HANDLE handle) : m_handle(handle) {}
    ~Impl() {
        if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    }
    HANDLE m_handle;
    bool m_dirty = false;
};

FirmwareFile::FirmwareFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
FirmwareFile::FirmwareFile(FirmwareFile&&) noexcept = default;
FirmwareFile& FirmwareFile::operator=(FirmwareFile&&) noexcept = default;
FirmwareFile::~FirmwareFile() = default;

FirmwareFile FirmwareFile::Open(const std::filesystem::path& path) {
    if (path.empty()) throw InOutError(kErrFileNotFound);
    // Share mode 0: while the file is open nobody else, this program included, can open it.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) ThrowLastError();
    return FirmwareFile(std::make_unique<Impl>(handle));
}

bool FirmwareFile::IsOpen() const noexcept {
    return m_impl && m_impl->m_handle != INVALID_HANDLE_VALUE;
}

void FirmwareFile::Close() {
    if (!IsOpen()) return;
    const HANDLE handle = m_impl->m_handle;
    // Cleared before the calls that may fail, so that the destructor does not close the same
    // handle again after a throw.
    m_impl->m_handle = INVALID_HANDLE_VALUE;
    // The error is fetched at once, since CloseHandle could replace the thread's last error. A
    // flush failure does not stop the close, and it is reported ahead of a close failure.
    const DWORD flushErr = m_impl->m_dirty && !::FlushFileBuffers(handle) ? ::GetLastError() : ERROR_SUCCESS;
    const DWORD closeErr = !::CloseHandle(handle) ? ::GetLastError() : ERROR_SUCCESS;
    if (flushErr != ERROR_SUCCESS) throw InOutError(CodeForError(flushErr));
    if (closeErr != ERROR_SUCCESS) throw InOutError(CodeForError(closeErr));
}

std::string FirmwareFile::ReadRaw(int32_t offset, int32_t count) {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    CheckReadStart(offset);
    if (count <= 0) return {};
    std::string bytes(static_cast<std::size_t>(count), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at = At(static_cast<uint64_t>(offset) + done);
        DWORD got = 0;
        if (!::ReadFile(m_impl->m_handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, &at)) {
            // A positioned read at the end of the file fails with ERROR_HANDLE_EOF, while other
            // reads may succeed with zero bytes. Both mean that count bytes are not there, and
            // both end in the same error.
            if (::GetLastError() == ERROR_HANDLE_EOF) throw InOutError(kErrReadBeyondEnd);
            ThrowLastError();
        }
        if (got == 0) throw InOutError(kErrReadBeyondEnd);
        done += got;
    }
    return bytes;
}

void FirmwareFile::WriteRaw(int32_t offset, std::string_view bytes) {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    CheckOffsetRange(offset, static_cast<int64_t>(bytes.size()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at = At(static_cast<uint64_t>(offset) + done);
        DWORD put = 0;
        if (!::WriteFile(m_impl->m_handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put, &at))
            ThrowLastError();
        // Set after the first successful call, so that a failure in a later round still leaves the
        // earlier bytes marked for flushing.
        m_impl->m_dirty = true;
        // A write that succeeds with zero bytes would repeat this loop forever, so it ends as a
        // full disk.
        if (put == 0) throw InOutError(kErrDiskFull);
        done += put;
    }
}

std::optional<int64_t> FirmwareFile::RegularFileSize() {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    // Pipes and character devices have no size to report; the caller gets no value for them
    // instead of an error.
    if (::GetFileType(m_impl->m_handle) != FILE_TYPE_DISK) return std::nullopt;
    return Size();
}

int64_t FirmwareFile::Size() {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(m_impl->m_handle, &size)) ThrowLastError();
    return static_cast<int64_t>(size.QuadPart);
}

std::size_t FirmwareFile::ReadAt(int64_t offset, char* out, std::size_t count) {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    std::size_t done = 0;
    while (done < count) {
        OVERLAPPED at = At(static_cast<uint64_t>(offset) + done);
        DWORD got = 0;
        // ReadFile takes a 32-bit length, so one request is held to 1 GiB. Without the cap a count
        // of exactly 4 GiB would be cast to 0, and the empty read would pass for the end of the
        // file.
        const auto want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        if (!::ReadFile(m_impl->m_handle, out + done, want, &got, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            ThrowLastError();
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

void FirmwareFile::Truncate(int64_t size) {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    // Setting the end of file through the handle leaves the file position alone; a size above the
    // present one lengthens the file.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!::SetFileInformationByHandle(m_impl->m_handle, FileEndOfFileInfo, &end, sizeof end)) ThrowLastError();
    m_impl->m_dirty = true;
}

FileIdentity FirmwareFile::Identity() {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(m_impl->m_handle, &info)) ThrowLastError();
    // The file index arrives in halves: high 1 and low 2 make 0x100000002. It tells files apart
    // only together with the volume serial number. The last value is false for a folder.
    return {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            static_cast<uint32_t>(info.nNumberOfLinks), (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

void FirmwareFile::Flush() {
    if (!IsOpen()) throw InOutError(kErrFileNotOpen);
    if (!m_impl->m_dirty) return;
    if (!::FlushFileBuffers(m_impl->m_handle)) ThrowLastError();
    m_impl->m_dirty = false;
}

}  // namespace tessolan
