#include "catalogue/catalogue.h"
#include "catalogue/patch_loading.h"
#include "catalogue/present_bytes.h"
#include "catalogue/tree_build.h"

#include <optional>

#include "base/hex_text_arena.h"
#include "firmware/firmware_file.h"
#include "text/errors.h"

namespace tessolan {

namespace {

// Among thousands of files the bare failure text would not tell which one is at fault.
[[noreturn]] void ThrowForFile(const std::exception_ptr& failure, const std::string& fileName) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        throw FileError(std::string(e.what()) + "\n" + fileName, fileName, e.what(), failure);
    }
}

void ThrowIfStopped(const BuildControl* control, Catalogue& catalogue) {
    if (!control || !control->Stop.stop_requested()) return;
    catalogue.Clear();
    throw BuildCancelled();
}

// The records of an earlier build go together with its tree, so the two never disagree.
void StartTree(Catalogue& catalogue, const std::string& firmwareVersion) {
    catalogue.Clear();
    catalogue.RootNode = std::make_unique<TreeNode>();
    catalogue.RootNode->Text = firmwareVersion;
    catalogue.RootNode->PatchIndex = kGroupNode;
}

}  // namespace

void Catalogue::Clear() {
    PatchRecs.clear();
    ObsoleteNode = nullptr;
    RootNode.reset();
}

void VerBinChange(Catalogue& catalogue, const std::filesystem::path& firmwarePath, const std::string& firmwareVersion,
                  const std::filesystem::path& patchesDir, const BuildSettings& settings) {
    // Opened before the patch files are listed, as the files are read while they are listed; the
    // listing itself neither fails nor touches the firmware. Closed by its destructor on every
    // failure. A firmware that cannot be opened leaves the root alone, as every failure does.
    std::optional<FirmwareFile> opened;
    try {
        opened.emplace(FirmwareFile::Open(firmwarePath));
    } catch (...) {
        StartTree(catalogue, firmwareVersion);
        throw;
    }
    FirmwareFile& firmware = *opened;
    VerBinChange(catalogue, firmware, firmwareVersion, patchesDir, settings);
    firmware.Close();
}

void VerBinChange(Catalogue& catalogue, FirmwareFile& firmware, const std::string& firmwareVersion,
                  const std::filesystem::path& patchesDir, const BuildSettings& settings) {
    StartTree(catalogue, firmwareVersion);

    // Unless the caller keeps them elsewhere, the texts of one build live and die together with its
    // catalogue.
    HexTextArena ownArena;
    BuildSettings build = settings;
    if (!build.Arena) build.Arena = &ownArena;
    LoadedPatches loaded;
    try {
        loaded = LoadPatchFiles(patchesDir, firmwareVersion, build);
    } catch (const BuildCancelled&) {
        catalogue.Clear();
        throw;
    }
    ThrowIfStopped(settings.Control, catalogue);
    catalogue.PatchRecs = std::move(loaded.Records);
    // Every kept record lies before a failed file, so a failing read comes first in listing order.
    const auto unread = ReadPresentBytes(firmware, catalogue.PatchRecs, true, build);
    if (unread) {
        catalogue.PatchRecs.erase(catalogue.PatchRecs.begin() + static_cast<std::ptrdiff_t>(unread->Index) + 1,
                                  catalogue.PatchRecs.end());
        const std::string& fileName = catalogue.PatchRecs.back().FileName;
        const std::string reason = InOutError::TextFor(unread->Code);
        throw FileError(reason + "\n" + fileName, fileName, reason, std::make_exception_ptr(InOutError(unread->Code)));
    }
    if (loaded.Failure) {
        catalogue.PatchRecs.push_back(std::move(loaded.FailedRecord));
        ThrowForFile(loaded.Failure, loaded.FailedFile);
    }

    ThrowIfStopped(settings.Control, catalogue);
    try {
        BuildPatchTree(catalogue);
    } catch (...) {
        catalogue.RootNode->Children.clear();
        catalogue.ObsoleteNode = nullptr;
        throw;
    }
}

}  // namespace tessolan
