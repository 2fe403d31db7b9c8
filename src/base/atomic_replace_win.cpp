/*
 * Writes the new text to a randomly named file beside the target and moves that over the target as
 * the last step. ReplaceAtomically creates, writes, flushes, closes, copies attributes, calls back
 * and moves in that order; ok holds back the later steps and failure keeps the first error code.
 * Read-only is not among the attributes carried over; RefusesWrites lets a caller ask about it
 * separately.
 */
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>

#include "base/atomic_replace.h"

namespace tessolan {

namespace {

// Creates a file no other writer uses, beside target: two running programs, or two writes racing
// inside one, each get their own.
HANDLE CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temp) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target;
        temp += "." + std::to_string(random() % 1000000000) + ".tmp";
        const HANDLE handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                            nullptr);
        // Only a taken name is worth another number; any other error goes straight back, with
        // GetLastError still set for the caller.
        if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        // WriteFile counts in a DWORD, so the text goes out in pieces of at most 1 GiB: 2.5 GiB
        // takes three rounds.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(handle, text.data(), chunk, &put, nullptr) || put == 0) return false;
        text.remove_prefix(put);
    }
    return true;
}

}  // namespace

std::error_code ReplaceAtomically(const std::filesystem::path& target, std::string_view text,
                                  const BeforeRename& beforeRename) {
    std::filesystem::path temp;
    const HANDLE handle = CreateTemporary(target, temp);
    if (handle == INVALID_HANDLE_VALUE) return {static_cast<int>(::GetLastError()), std::system_category()};
    // What was written must survive an abnormal end, so it reaches the disk before the move.
    bool ok = WriteAll(handle, text) && ::FlushFileBuffers(handle);
    DWORD failure = ok ? 0 : ::GetLastError();
    // The handle shares nothing, so it must be closed before the move can open the file.
    if (!::CloseHandle(handle) && ok) {
        ok = false;
        failure = ::GetLastError();
    }
    // The replaced file's attributes (hidden, system, ...) go over to its successor.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (const DWORD old = ::GetFileAttributesW(target.c_str()); ok && old != INVALID_FILE_ATTRIBUTES &&
                                                                (old & kKept) != 0 &&
                                                                !::SetFileAttributesW(temp.c_str(), old & kKept)) {
        ok = false;
        failure = ::GetLastError();
    }
    if (ok && beforeRename) beforeRename(temp);
    if (ok && !::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        failure = ::GetLastError();
    }
    // failure was saved at the failing step because these cleanup calls can change the last error.
    if (!ok) {
        ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(temp.c_str());
        return {static_cast<int>(failure), std::system_category()};
    }
    return {};
}

bool RefusesWrites(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // look read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace tessolan
