#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The hex byte text in which the program handles all firmware bytes: two hexadecimal digits per
// byte, high digit first, no prefix or separator.
namespace tessolan {

class FirmwareFile;

// The number of bytes a hex byte text stands for: its length div 2, at most INT32_MAX.
int32_t HexByteCount(std::string_view text) noexcept;

// count bytes at offset as upper-case hex byte text; count <= 0 gives "" after checking the offset.
std::string ReadHexBytes(FirmwareFile& file, int32_t offset, int32_t count);

// Writes the text's length div 2 bytes at offset. A pair that is not two hex digits throws
// ConversionError("'$<pair>' ...") after the bytes of the pairs before it were written.
void WriteHexBytes(FirmwareFile& file, int32_t offset, std::string_view text);

// Decodes a whole hex byte text (trailing odd digit ignored) without touching any file.
// Throws ConversionError for the first pair that is not two hex digits.
std::string DecodeHexBytes(std::string_view text);

// True when every pair of the text (trailing odd digit ignored) is two hex digits.
bool IsHexByteText(std::string_view text) noexcept;

// Two upper-case hex digits per byte.
std::string EncodeHexBytes(std::string_view bytes);

}  // namespace tessolan
