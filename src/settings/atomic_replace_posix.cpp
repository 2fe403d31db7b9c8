/*
 * Replaces a file by writing the text to a sibling named target plus ".tmp", passing it to fsync
 * and renaming it over target. The rename comes last, so until then target keeps its old content.
 */
#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "settings/atomic_replace.h"

namespace tessolan {

bool ReplaceAtomically(const std::filesystem::path& target, std::string_view text) {
    auto temp = target;
    temp += ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushed before the test, so that an error in writing buffered text shows in the stream's
        // state.
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // What was written must survive an abnormal end.
    if (const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace tessolan
