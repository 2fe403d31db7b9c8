// What both platforms' firmware file share.
#include "firmware/firmware_file.h"

namespace tessolan {

std::string ReadFileChars(const std::filesystem::path& path, int32_t offset, int32_t count) noexcept {
    try {
        FirmwareFile file = FirmwareFile::Open(path);
        std::string chars = file.ReadRaw(offset, count);
        file.Close();
        return chars;
    } catch (...) {
        return {};
    }
}

}  // namespace tessolan
