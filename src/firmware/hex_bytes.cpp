#include "firmware/hex_bytes.h"

#include "firmware/firmware_file.h"

namespace tessolan {

std::string ReadHexBytes(FirmwareFile& file, int32_t offset, int32_t count) {
    return EncodeHexBytes(file.ReadRaw(offset, count));
}

void WriteHexBytes(FirmwareFile& file, int32_t offset, std::string_view text) {
    std::string bytes;
    const auto bad = DecodeHexPrefix(text, bytes);
    if (!bytes.empty()) file.WriteRaw(offset, bytes);
    // The bad pair fails as it does on its own.
    if (bad != std::string_view::npos) DecodeHexBytes(text.substr(bad, 2));
}

}  // namespace tessolan
