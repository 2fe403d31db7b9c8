/*
 * Opens a firmware, undoes an interrupted write and only then identifies it, so that the version
 * is judged on restored bytes.
 */
#include "firmware/recognise.h"

#include "firmware/firmware_file.h"

namespace tessolan {

RecognisedFirmware RecogniseFirmware(const std::filesystem::path& firmwarePath, const std::filesystem::path& fwDir) {
    RecognisedFirmware result;
    FirmwareFile file = FirmwareFile::Open(firmwarePath);
    result.Recovery = RecoverFirmware(file, firmwarePath);
    result.Identity = IdentifyFirmware(file, fwDir);
    file.Close();
    return result;
}

}  // namespace tessolan
