/*
 * Builds small catalogue records and firmware contents for the operation tests, and wraps the real
 * operations in the sequence they need: open the file, recover from a leftover journal, act,
 * close. Recovery has to come before the action, so that the action works on restored bytes. The
 * wrappers open the firmware themselves, so a caller must not be holding it open at that moment.
 */
#include "operations/operations_helpers.h"

#include "firmware/firmware_file.h"
#include "firmware/hex_bytes.h"
#include "operations/patch_options.h"
#include "text/errors.h"

#include <optional>

namespace tessolan::test {

std::string CountingBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // Expected hex can be read straight off an offset: the two bytes at 16 are "1011", and offset
    // 256 starts again at 00.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

TChangeRec Change(int32_t offset, std::string from, std::string to, std::string current) {
    TChangeRec change;
    change.Offset = offset;
    change.From = std::move(from);
    change.To = std::move(to);
    change.Current = std::move(current);
    return change;
}

TPatchRec PatchWith(std::string title, std::vector<TChangeRec> changes) {
    TPatchRec patch;
    patch.Title = std::move(title);
    patch.Data.emplace_back().Changes = std::move(changes);
    return patch;
}

void ReadCurrents(const std::filesystem::path& firmware, TPatchRec& patch) {
    FirmwareFile file = FirmwareFile::Open(firmware);
    auto read = [&](TChangeRec& change) {
        // The length comes from To at two hex digits per byte, so "AAAA" reads 2 bytes; the length
        // of From plays no part.
        change.Current = ReadHexBytes(file, change.Offset, static_cast<int32_t>(change.To.size() / 2));
    };
    for (TDataRec& block : patch.Data) {
        for (TChangeRec& change : block.Changes) read(change);
        for (TRespackRec& pack : block.Respacks)
            for (TChangeRec& change : pack.Changes) read(change);
    }
    file.Close();
}

TOptionsType Option(std::string title, int32_t offset, std::vector<std::string> names, std::vector<std::string> values,
                    std::string current) {
    TOptionsType option;
    option.Title = std::move(title);
    option.Offset = offset;
    option.Names = std::move(names);
    option.Values = std::move(values);
    option.Current = std::move(current);
    return option;
}

}  // namespace tessolan::test

namespace tessolan::test {

std::vector<PatchApplyResult> Apply(Catalogue& catalogue, const std::filesystem::path& firmware,
                                    RecordingQuestions& questions, const ApplyOptions& options) {
    // Being optional lets the file outlive the try block, which covers the opening alone. Errors
    // thrown later by recovery or Apply therefore do not report the pending titles.
    std::optional<FirmwareFile> file;
    try {
        file.emplace(FirmwareFile::Open(firmware));
    } catch (const InOutError& e) {
        for (const TPatchRec& patch : catalogue.PatchRecs)
            if (patch.Pending) questions.Reported.push_back(patch.Title);
        throw;
    }
    const RecoveryReport recovery = RecoverFirmware(*file, firmware);
    if (recovery.WorthTelling()) questions.Recoveries.push_back(recovery);
    // The qualified name selects the operation itself, not this wrapper of the same name.
    std::vector<PatchApplyResult> results = tessolan::Apply(catalogue, *file, firmware, questions, options);
    // Skipped patches are not reported, only failed ones.
    for (const PatchApplyResult& result : results)
        if (result.Outcome == ApplyOutcome::Failed) questions.Reported.push_back(result.Failure);
    file->Close();
    return results;
}

// If the write throws, the exception reaches the caller and the recovery report is not returned.
RecoveryReport WriteOptions(Catalogue& catalogue, const std::filesystem::path& firmware, int32_t patchIndex,
                            const std::vector<std::string>& shown, const WriteHook& hook) {
    FirmwareFile file = FirmwareFile::Open(firmware);
    const RecoveryReport recovery = RecoverFirmware(file, firmware);
    tessolan::WriteOptions(catalogue, file, firmware, patchIndex, shown, hook);
    file.Close();
    return recovery;
}

}  // namespace tessolan::test
