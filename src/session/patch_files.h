#pragma once

#include <filesystem>

#include "analysis/lint.h"
#include "patchdef/patch_rec.h"

namespace tessolan {

// The use-cases of patch authors, on patch files rather than on one firmware's catalogue.

// Every definition and patch file of the program folder checked, going on past files that cannot
// be read; with firmware, its patches also against its size, identification bytes and conflicts.
// Throws InOutError when the firmware's size cannot be read.
LintReport LintPatchFiles(const std::filesystem::path& programFolder, const LintFirmware* firmware = nullptr);

// One patch file read as the catalogue reads it. Throws its failure (InOutError, ConversionError,
// ...); record then keeps what was read before it.
void ParsePatchFile(const std::filesystem::path& file, TPatchRec& record);

}  // namespace tessolan
