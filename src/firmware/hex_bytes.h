#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/hex_byte_text.h"

// Firmware bytes read and written as hex byte text.
namespace tessolan {

class FirmwareFile;

// count bytes at offset as upper-case hex byte text; count <= 0 gives "" after checking the offset.
std::string ReadHexBytes(FirmwareFile& file, int32_t offset, int32_t count);

// Writes the text's length div 2 bytes at offset. A pair that is not two hex digits throws
// ConversionError("'$<pair>' ...") after the bytes of the pairs before it were written.
void WriteHexBytes(FirmwareFile& file, int32_t offset, std::string_view text);

}  // namespace tessolan
