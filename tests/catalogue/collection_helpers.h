#pragma once

#include <filesystem>
#include <string>

#include "catalogue/catalogue.h"

namespace tessolan::test {

// A generated collection for one firmware version: patchCount patch files in nested folders (some
// written for other versions only, some in several versions of one id, changes of many sizes, some
// of them installed and some with lower-case or odd-length texts, resource packs whose changes share
// embedded blocks, options) and a firmware of firmwareBytes pseudo-random bytes. The same arguments
// always give the same files.
struct GeneratedCollection {
    std::filesystem::path Firmware;
    std::filesystem::path Patches;
    std::string Version = "GEN1";
};
GeneratedCollection GenerateCollection(const std::filesystem::path& dir, int patchCount, int firmwareBytes);

// The build as it reads one file, and then one change, at a time: the reference a faster build must
// equal. Failures as VerBinChange reports them.
void OneByOneBuild(Catalogue& catalogue, const std::filesystem::path& firmwarePath, const std::string& firmwareVersion,
                   const std::filesystem::path& patchesDir);

// The refresh as it reads one change at a time, patch by patch: Currents of every data block, then
// CheckSetted; a failing read throws and leaves that patch's and later patches' Installed alone.
void OneByOneRefresh(Catalogue& catalogue, const std::filesystem::path& firmwarePath);

// The tree as indented text with every node's tags, for comparing two trees.
std::string TreeText(const Catalogue& catalogue);

}  // namespace tessolan::test
