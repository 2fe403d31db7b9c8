#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace tessolan {

// Appends to list the patch files (".SMP" after upper-casing) in folder and, depth first, its
// sub-folders; entries sorted by name without regard to case; links to folders are not followed.
void FindPatchFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list);
std::vector<std::filesystem::path> ListPatchFiles(const std::filesystem::path& patchesDir);
// The same files handed to add one by one, in the order of the list, as the folders are read.
void ForEachPatchFile(const std::filesystem::path& patchesDir, const std::function<void(std::filesystem::path&)>& add);

}  // namespace tessolan
