#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/build_settings.h"
#include "patchdef/patch_rec.h"

namespace tessolan {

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

}  // namespace tessolan
