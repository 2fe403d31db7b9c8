#include "catalogue/catalogue.h"

#include "firmware/firmware_file.h"
#include "firmware/hex_bytes.h"
#include "patchdef/patch_reader.h"
#include "text/errors.h"

namespace tessolan {

namespace {

void ReadChange(FirmwareFile& firmware, TChangeRec& change) {
    change.Current = ReadHexBytes(firmware, change.Offset, HexByteCount(change.To));
}

// Keeps only the data blocks written for firmwareVersion (byte for byte), in file order.
void DropOtherVersions(TPatchRec& patch, const std::string& firmwareVersion) {
    std::erase_if(patch.Data, [&](const TDataRec& block) { return block.Firmware != firmwareVersion; });
}

}  // namespace

void Catalogue::Clear() {
    PatchRecs.clear();
    ObsoleteNode = nullptr;
    RootNode.reset();
}

void ReadPresentBytes(FirmwareFile& firmware, TPatchRec& patch) {
    for (TDataRec& block : patch.Data) {
        for (TChangeRec& change : block.Changes) ReadChange(firmware, change);
        for (TRespackRec& pack : block.Respacks)
            for (TChangeRec& change : pack.Changes) ReadChange(firmware, change);
        for (TOptionsType& option : block.Options)
            option.Current = option.Values.empty() ? std::string()
                                                   : ReadHexBytes(firmware, option.Offset, HexByteCount(option.Values.front()));
    }
}

void VerBinChange(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                  const std::string& firmwareVersion, const std::filesystem::path& patchesDir) {
    // The records of an earlier build go together with its tree, so the two never disagree.
    catalogue.Clear();
    catalogue.RootNode = std::make_unique<TreeNode>();
    catalogue.RootNode->Text = firmwareVersion;
    catalogue.RootNode->PatchIndex = kGroupNode;

    const std::vector<std::filesystem::path> files = ListPatchFiles(patchesDir);
    // Closed by its destructor on every failure below.
    FirmwareFile firmware = FirmwareFile::Open(firmwarePath);

    catalogue.PatchRecs.reserve(files.size());
    for (const std::filesystem::path& file : files) {
        try {
            TPatchRec& patch = catalogue.PatchRecs.emplace_back();
            LoadPatchFile(file, patch);
            patch.FileName = file.string();
            DropOtherVersions(patch, firmwareVersion);
            if (patch.Data.empty()) {
                catalogue.PatchRecs.pop_back();
                continue;
            }
            ReadPresentBytes(firmware, patch);
        } catch (const std::exception& e) {
            // Among thousands of files the bare failure text would not tell which one is at fault.
            throw TessolanError(std::string(e.what()) + "\n" + file.string());
        }
    }

    try {
        BuildPatchTree(catalogue);
    } catch (...) {
        catalogue.RootNode->Children.clear();
        catalogue.ObsoleteNode = nullptr;
        throw;
    }
    firmware.Close();
}

}  // namespace tessolan
