#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "catalogue/build_settings.h"
#include "patchdef/patch_rec.h"

namespace tessolan {

class FirmwareFile;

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

}  // namespace tessolan
