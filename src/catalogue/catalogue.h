#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/build_settings.h"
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

// Builds the catalogue and the tree for firmwareVersion from the firmware at firmwarePath.
// A failure (a patch file that cannot be read, a read past the end of the firmware) closes the
// firmware, leaves the records loaded so far and a tree of the root alone, and throws a
// FileError whose text is the failure's text and, on a second line, the patch file's path.
// A firmware that cannot be opened throws its own failure unchanged. The patch files are read on
// the settings' threads and the firmware in one pass; records, texts and the failure reported are
// those of reading every file, and then every present byte, one by one. Long texts go into the
// settings' arena when one is given, else into an arena of the build's own. With a control given,
// reports each patch file read to it; once its stop is requested the build ends with BuildCancelled,
// the catalogue empty and the firmware closed.
void VerBinChange(Catalogue& catalogue, const std::filesystem::path& firmwarePath, const std::string& firmwareVersion,
                  const std::filesystem::path& patchesDir, const BuildSettings& settings = {});
// The same on a firmware the caller holds open, which stays open whatever happens.
void VerBinChange(Catalogue& catalogue, FirmwareFile& firmware, const std::string& firmwareVersion,
                  const std::filesystem::path& patchesDir, const BuildSettings& settings = {});

}  // namespace tessolan
