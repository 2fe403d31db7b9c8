#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessolan {

struct DirEntry {
    std::filesystem::path Path;  // full path of the entry
    std::string Name;            // file name as stored on disk
    bool IsDirectory = false;    // a real folder (a link to a folder is not one)
    bool IsSymlink = false;
};

// Every entry of a folder, hidden ones included, without "." and "..", sorted by name without regard
// to letter case (the order the original Windows file system returns). A folder that cannot be
// listed gives an empty list.
std::vector<DirEntry> ListDirectory(const std::filesystem::path& folder);

}  // namespace tessolan
