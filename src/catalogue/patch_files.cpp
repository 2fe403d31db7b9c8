#include <system_error>

#include "catalogue/patch_files.h"
#include "text/directory_listing.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

// From the last dot of the name to its end, dot included; "" without a dot. Unlike
// path::extension(), a name such as ".smp" has the extension ".smp".
std::string_view NameExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

template <typename Add>
void FindFiles(const std::filesystem::path& folder, const Add& add) {
    for (DirEntry& entry : ListDirectory(folder)) {
        if (entry.IsDirectory) {
            FindFiles(entry.Path, add);
            continue;
        }
        // A link to a folder is neither entered (a loop would never end) nor taken for a file.
        if (entry.IsSymlink) {
            std::error_code ec;
            if (std::filesystem::is_directory(entry.Path, ec)) continue;
        }
        if (UpperText(NameExtension(entry.Name)) == ".SMP") add(entry.Path);
    }
}

}  // namespace

void FindPatchFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list) {
    FindFiles(folder, [&](std::filesystem::path& path) { list.push_back(std::move(path)); });
}

std::vector<std::filesystem::path> ListPatchFiles(const std::filesystem::path& patchesDir) {
    std::vector<std::filesystem::path> list;
    FindPatchFiles(patchesDir, list);
    return list;
}

void ForEachPatchFile(const std::filesystem::path& patchesDir, const std::function<void(std::filesystem::path&)>& add) {
    FindFiles(patchesDir, add);
}

}  // namespace tessolan
