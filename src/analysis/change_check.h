#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patchdef/patch_rec.h"

namespace tessolan {

class FirmwareFile;

// Where the bytes now in the firmware come from, one change at a time.
class PresentBytes {
public:
    virtual ~PresentBytes() = default;
    // The bytes at the change's Offset, as many as its To describes, as upper-case hex text. The
    // reference stays valid until the next call. A source that reads may throw its failure (InOutError).
    virtual const HexText& At(const TChangeRec& change) = 0;
};

// The Current texts of the records, as the build or the last refresh read them.
class RecordedBytes final : public PresentBytes {
public:
    const HexText& At(const TChangeRec& change) override { return change.Current; }
};

// The firmware file as it is now, read through ReadHexBytes.
class FirmwareBytes final : public PresentBytes {
public:
    explicit FirmwareBytes(FirmwareFile& firmware) : m_firmware(firmware) {}
    const HexText& At(const TChangeRec& change) override;

private:
    FirmwareFile& m_firmware;
    HexText m_last;
};

// What the firmware holds where one change writes.
enum class ChangeStatus {
    Patched,   // its To bytes (letter case ignored)
    Original,  // its From bytes, and not its To bytes
    Other,     // neither
};

enum class PatchState {
    Installed,     // every change of every data block holds its To bytes (the installed-state rule)
    NotInstalled,  // not installed, and no written change holds To bytes that differ from its From
    Partial,       // not installed, but some written change holds To bytes that differ from its From
};

ChangeStatus StatusOf(const TChangeRec& change, const HexText& present);

// A patch's state and how many of its written changes (ForEachWrittenChange) are Patched.
struct PatchSummary {
    PatchState State = PatchState::NotInstalled;
    int32_t Patched = 0;
    int32_t Changes = 0;
};

// Reads every change of every data block once from present. Failures of the source propagate.
PatchSummary SummarizePatch(const TPatchRec& patch, PresentBytes& present);

// The installed patches' written changes, sorted by offset, to tell which of them stand where a
// change of another patch expected its own or its undo bytes. Takes the Installed flags as they
// are; the records must outlive it and stay unchanged.
class InstalledWrites {
public:
    explicit InstalledWrites(const std::vector<TPatchRec>& patches);

    // The installed patches other than self with a written change that overlaps the given change's
    // range and whose To bytes equal present over the whole overlap; ascending, each once.
    std::vector<int32_t> InTheWay(std::size_t self, const TChangeRec& change, const HexText& present) const;

private:
    struct Write {
        int64_t Begin;
        int64_t End;
        int32_t Patch;
        const TChangeRec* Change;
    };
    std::vector<Write> m_writes;      // sorted by Begin
    std::vector<int64_t> m_reachEnd;  // m_reachEnd[i]: the greatest End among m_writes[0..i]
};

// One written change of a patch against the firmware.
struct ChangeCheck {
    const TChangeRec* Change = nullptr;  // into the checked record
    HexText Present;
    ChangeStatus Status = ChangeStatus::Other;
    std::vector<int32_t> InTheWay;  // only for Other
};

struct PatchCheck {
    PatchSummary Summary;
    std::vector<ChangeCheck> Items;  // in write order
};

// The state of patches[index] and the status of each change it writes, with the installed patches
// in the way of each Other change. Failures of the source propagate.
PatchCheck CheckPatch(const std::vector<TPatchRec>& patches, std::size_t index, PresentBytes& present,
                      const InstalledWrites& installed);

}  // namespace tessolan
