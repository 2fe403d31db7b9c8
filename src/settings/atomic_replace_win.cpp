/*
 * Windows counterpart of the replacement: the text goes to target plus ".tmp", is flushed through
 * a second handle and then moved over target. A failed write or move removes the temporary file
 * and returns false.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fstream>

#include "settings/atomic_replace.h"

namespace tessolan {

bool ReplaceAtomically(const std::filesystem::path& target, std::string_view text) {
    auto temp = target;
    temp += ".tmp";
    std::error_code ec;
    {
        // The enclosing block closes this stream before CreateFileW, whose share mode 0 would fail
        // while the file is still open for writing.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // What was written must survive an abnormal end; the move itself is written through too.
    if (const HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                       nullptr);
        h != INVALID_HANDLE_VALUE) {
        ::FlushFileBuffers(h);
        ::CloseHandle(h);
    }
    if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace tessolan
