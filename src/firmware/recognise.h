#pragma once

#include <filesystem>

#include "firmware/firmware_id.h"
#include "firmware/journal.h"

namespace tessolan {

struct RecognisedFirmware {
    RecoveryReport Recovery;
    FirmwareIdentity Identity;  // Version "" when no definition matches
};

// The first step whenever a firmware is chosen: opens it exclusively, rolls back an interrupted
// action (RecoverFirmware) while holding it, recognises the version from the definitions in fwDir
// and closes it. A firmware that cannot be opened throws its InOutError ("File access denied",
// "I/O error 32", ...), so it is not taken for an unsupported version; a definition file that
// cannot be read throws as IdentifyFirmware does.
RecognisedFirmware RecogniseFirmware(const std::filesystem::path& firmwarePath, const std::filesystem::path& fwDir);

}  // namespace tessolan
