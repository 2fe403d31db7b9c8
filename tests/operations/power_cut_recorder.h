#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tessolan::test {

// Every file of a folder by name: its bytes.
using FolderFiles = std::map<std::string, std::string>;

// One system call that changes what a folder holds on disk. Files are told apart by number, not by
// name, since a name may be removed and made again for another file.
struct FileOp {
    enum Kind { Create, Write, Truncate, Sync, Unlink, Rename };
    Kind What = Write;
    int File = 0;         // Create, Write, Truncate, Sync: the file, or kFolder for a flush of the folder
    int64_t Offset = 0;   // Write: where; Truncate: the new size
    std::string Bytes;    // Write: what reached the file
    std::string Name;     // Create, Unlink, Rename: the name in the folder
    std::string NewName;  // Rename
};
inline constexpr int kFolder = -1;

// A call on a file's bytes (Write, Truncate, Sync) and one on a name (Create, Unlink, Rename).
FileOp OnFile(FileOp::Kind what, int file, int64_t offset = 0, std::string bytes = {});
FileOp OnName(FileOp::Kind what, std::string name, int file = 0, std::string newName = {});

struct FolderRecording {
    std::map<std::string, int> Names;     // the folder at the start: name -> file
    std::map<int, std::string> Contents;  // the bytes of those files
    std::map<int, std::string> Labels;    // every file's first name, to describe the calls
    std::vector<FileOp> Ops;
};

// Records the calls made on the folder and on the files in it from now on: the open that creates
// or empties a file, write, pwrite, ftruncate, fsync, fdatasync, unlink and rename, as seen through
// the linker's --wrap of this test program. Calls made inside the system's own libraries are not
// seen.
void StartRecording(const std::filesystem::path& folder);
FolderRecording StopRecording();

// "write fw.cla @60 +6", "flush the folder", ...
std::string Describe(const FolderRecording& recording, const FileOp& op);

}  // namespace tessolan::test
