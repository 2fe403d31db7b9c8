#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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

// Appends to list the patch files (".SMP" after upper-casing) in folder and, depth first, its
// sub-folders; entries sorted by name without regard to case; links to folders are not followed.
void FindPatchFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list);
std::vector<std::filesystem::path> ListPatchFiles(const std::filesystem::path& patchesDir);
// The same files handed to add one by one, in the order of the list, as the folders are read.
void ForEachPatchFile(const std::filesystem::path& patchesDir, const std::function<void(std::filesystem::path&)>& add);

// Sets Installed from the present bytes of every change of every data block (upper-cased comparison).
void CheckSetted(TPatchRec& patch);

// Reads into every Current of every data block of the patch (changes, pack changes, options) the
// bytes now in the firmware, as many as its To (or first option value) describes. A read past the
// end of the firmware throws InOutError; the Currents read before it keep their new texts.
void ReadPresentBytes(FirmwareFile& firmware, TPatchRec& patch);

// Where a pass over the present bytes stopped: the patch whose read failed and the failure's code.
struct UnreadPatch {
    std::size_t Index = 0;
    int Code = 0;
};

// The same for many patches (options only withOptions) with one pass over the firmware, setting
// every Current as reading them one by one in patch order would: up to the first read that fails,
// whose patch keeps the Currents read before it and whose later ones, like every later patch's,
// are left as they were. Returns that failure, or nullopt when every read succeeded. Many reads are
// shared out among the settings' threads; new texts go into its arena when one is given.
std::optional<UnreadPatch> ReadPresentBytes(FirmwareFile& firmware, std::span<TPatchRec> patches, bool withOptions,
                                            const BuildSettings& settings);

// The patch files read for one firmware version, in listing order: files without a data block for
// the version are left out (records keep only those blocks). Reading stops at the first file, in
// listing order, that fails: Failure holds its exception, FailedFile its name and FailedRecord what
// it had read then.
struct LoadedPatches {
    std::vector<TPatchRec> Records;
    std::exception_ptr Failure;
    std::string FailedFile;
    TPatchRec FailedRecord;
};

// Lists the patch files of patchesDir (ListPatchFiles) and reads them with LoadPatchFile on the
// settings' threads, each reusing one read buffer, the first files while the folders are still being
// listed. The result is the same whatever the number of threads. Long texts go into the settings'
// arena when one is given. With a control given, reports each file read to it and throws
// BuildCancelled once its stop is requested.
LoadedPatches LoadPatchFiles(const std::filesystem::path& patchesDir, const std::string& firmwareVersion,
                             const BuildSettings& settings = {});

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
// FileError whose text is the failure's text and, on a second line, the patch file's path.
// A firmware that cannot be opened throws its own failure unchanged. The patch files are read on
// the settings' threads and the firmware in one pass; records, texts and the failure reported are
// those of reading every file, and then every present byte, one by one. Long texts go into the
// settings' arena when one is given, else into an arena of the build's own. With a control given,
// reports each patch file read to it; once its stop is requested the build ends with BuildCancelled,
// the catalogue empty and the firmware closed.
void VerBinChange(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                  const std::string& firmwareVersion, const std::filesystem::path& patchesDir,
                  const BuildSettings& settings = {});

}  // namespace tessolan
