/*
 * Reads one level of a folder into DirEntry values and sorts them by name. A failure partway
 * through ends the loop, and the entries read so far are still sorted and returned.
 */
#include "text/directory_listing.h"

#include <algorithm>

#include "text/path_text.h"

namespace tessolan {

std::vector<DirEntry> ListDirectory(const std::filesystem::path& folder) {
    std::vector<DirEntry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return entries;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        DirEntry entry;
        entry.Path = it->path();
        entry.Name = it->path().filename().string();
        std::error_code statEc;
        entry.IsSymlink = it->is_symlink(statEc);
        // is_directory follows links, so links are ruled out first. An entry whose type cannot be
        // read is listed as neither.
        entry.IsDirectory = !entry.IsSymlink && it->is_directory(statEc);
        entries.push_back(std::move(entry));
    }
    // Names are UTF-8 on every system: ordered as Unicode text without regard to case.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return LessPathNoCase(a.Name, b.Name); });
    return entries;
}

}  // namespace tessolan
