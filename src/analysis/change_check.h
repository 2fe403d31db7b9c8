#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patchdef/patch_state.h"

namespace tessolan {

class FirmwareFile;

// The firmware file as it is now, read through ReadHexBytes.
class FirmwareBytes final : public PresentBytes {
public:
    explicit FirmwareBytes(FirmwareFile& firmware) : m_firmware(firmware) {}
    const HexText& At(const TChangeRec& change) override;

private:
    FirmwareFile& m_firmware;
    HexText m_last;
};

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
