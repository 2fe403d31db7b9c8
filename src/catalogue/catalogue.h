#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/patch_tree.h"
#include "patchdef/patch_rec.h"

namespace tessolan {

// The patches loaded for one recognised firmware and the tree built from them. The window owns one.
struct Catalogue {
    std::vector<TPatchRec> PatchRecs;
    std::unique_ptr<TreeNode> Root;  // owns the whole tree; null when the tree is empty
    TreeNode* RootNode = nullptr;
    TreeNode* ObsoleteNode = nullptr;

    void Clear();  // empties the catalogue and the tree
};

// Appends to list the patch files (".SMP" after upper-casing) in folder and, depth first, its
// sub-folders; entries sorted by name without regard to case; links to folders are not followed.
void FindPatchFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list);
std::vector<std::filesystem::path> ListPatchFiles(const std::filesystem::path& patchesDir);

// Sets Installed from the present bytes of every change of every data block (upper-cased comparison).
void CheckSetted(TPatchRec& patch);

// Builds the catalogue and the tree for firmwareVersion from the firmware at firmwarePath.
// A failure (a patch file that cannot be read, a read past the end of the firmware) closes the
// firmware, leaves the records loaded so far and a tree of the root alone, and throws a
// TessolanError whose text is the failure's text and, on a second line, the patch file's path.
void VerBinChange(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                  const std::string& firmwareVersion, const std::filesystem::path& patchesDir);

}  // namespace tessolan
