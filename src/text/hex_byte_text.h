#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The hex byte text in which the program handles all firmware bytes: two hexadecimal digits per
// byte, high digit first, no prefix or separator.
namespace tessolan {

// The number of bytes a hex byte text stands for: its length div 2, at most INT32_MAX.
int32_t HexByteCount(std::string_view text) noexcept;

// Decodes a whole hex byte text (trailing odd digit ignored).
// Throws ConversionError for the first pair that is not two hex digits.
std::string DecodeHexBytes(std::string_view text);

// Appends to bytes the pairs of text up to the first that is not two hex digits (trailing odd digit
// ignored); returns that pair's position, or npos when every pair was decoded.
std::size_t DecodeHexPrefix(std::string_view text, std::string& bytes);

// True when every pair of the text (trailing odd digit ignored) is two hex digits.
bool IsHexByteText(std::string_view text) noexcept;

// Two upper-case hex digits per byte.
std::string EncodeHexBytes(std::string_view bytes);

}  // namespace tessolan
