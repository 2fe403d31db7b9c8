#include "catalogue/catalogue.h"

#include "firmware/firmware_file.h"
#include "text/errors.h"

namespace tessolan {

namespace {

// Among thousands of files the bare failure text would not tell which one is at fault.
[[noreturn]] void ThrowForFile(std::exception_ptr failure, const std::string& fileName) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        throw TessolanError(std::string(e.what()) + "\n" + fileName);
    }
}

}  // namespace

void Catalogue::Clear() {
    PatchRecs.clear();
    ObsoleteNode = nullptr;
    RootNode.reset();
}

void VerBinChange(Catalogue& catalogue, const std::filesystem::path& firmwarePath,
                  const std::string& firmwareVersion, const std::filesystem::path& patchesDir, unsigned threads) {
    // The records of an earlier build go together with its tree, so the two never disagree.
    catalogue.Clear();
    catalogue.RootNode = std::make_unique<TreeNode>();
    catalogue.RootNode->Text = firmwareVersion;
    catalogue.RootNode->PatchIndex = kGroupNode;

    // Opened before the patch files are listed, as the files are read while they are listed; the
    // listing itself neither fails nor touches the firmware. Closed by its destructor on every
    // failure below.
    FirmwareFile firmware = FirmwareFile::Open(firmwarePath);

    // The texts of one build live and die together with its catalogue.
    HexTextArena arena;
    LoadedPatches loaded = LoadPatchFiles(patchesDir, firmwareVersion, threads, &arena);
    catalogue.PatchRecs = std::move(loaded.Records);
    // Every kept record lies before a failed file, so a failing read comes first in listing order.
    const auto unread = ReadPresentBytes(firmware, catalogue.PatchRecs, true, BuildThreads(threads), &arena);
    if (unread) {
        catalogue.PatchRecs.erase(catalogue.PatchRecs.begin() + static_cast<std::ptrdiff_t>(unread->Index) + 1,
                                  catalogue.PatchRecs.end());
        throw TessolanError(InOutError::TextFor(unread->Code) + "\n" + catalogue.PatchRecs.back().FileName);
    }
    if (loaded.Failure) {
        catalogue.PatchRecs.push_back(std::move(loaded.FailedRecord));
        ThrowForFile(loaded.Failure, loaded.FailedFile);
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
