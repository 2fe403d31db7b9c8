#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/patch_tree.h"
#include "patchdef/patch_rec.h"

namespace tessolan {

class FirmwareFile;

// The patches loaded for one recognised firmware and the tree built from them. The window owns one.
struct Catalogue {
    std::vector<TPatchRec> PatchRecs;
    std::unique_ptr<TreeNode> RootNode;  // owns the whole tree; null when the tree is empty
    TreeNode* ObsoleteNode = nullptr;

    void Clear();  // empties the catalogue and the tree
};

// Appends to list the patch files (".SMP" after upper-casing) in folder and, depth first, its
// sub-folders; entries sorted by name without regard to case; links to folders are not followed.
void FindPatchFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list);
std::vector<std::filesystem::path> ListPatchFiles(const std::filesystem::path& patchesDir);

// Sets Installed from the present bytes of every change of every data block (upper-cased comparison).
void CheckSetted(TPatchRec& patch);

// Reads into every Current of every data block of the patch (changes, pack changes, options) the
// bytes now in the firmware, as many as its To (or first option value) describes. A read past the
// end of the firmware throws InOutError; the Currents read before it keep their new texts.
void ReadPresentBytes(FirmwareFile& firmware, TPatchRec& patch);

// One flag per patch: true when another patch with the same id or the same title (both compared
// upper-cased) has a greater upper-cased version (ordinal order). Linear in the number of patches.
std::vector<bool> FindObsoletePatches(const std::vector<TPatchRec>& patches);

// The tree passes of the build: fills RootNode (which must hold the root alone) with group, patch,
// icon-set and options nodes and the obsolete branch, sets ObsoleteNode when that branch is added,
// and sets Installed of every patch.
void BuildPatchTree(Catalogue& catalogue);

// Builds the catalogue and the tree for firmwareVersion from the firmware at firmwarePath.
// A failure (a patch file that cannot be read, a read past the end of the firmware) closes the
// firmware, leaves the records loaded so far and a tree of the root alone, and throws a
// TessolanError whose text is the failure's text and, on a second line, the patch file's path.
// A firmware that cannot be opened throws its own failure unchanged.
void VerBinChange(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                  const std::string& firmwareVersion, const std::filesystem::path& patchesDir);

}  // namespace tessolan
