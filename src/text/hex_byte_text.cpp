/*
 * Converts between raw bytes and hex digit text. DecodeHexPrefix does the decoding and reports
 * where it stopped; DecodeHexBytes turns that position into an exception. IsHexByteText walks the
 * same pairs, so it accepts exactly the texts that DecodeHexBytes decodes.
 */
#include "text/hex_byte_text.h"

#include <algorithm>
#include <limits>

#include "text/errors.h"
#include "text/text_utils.h"

namespace tessolan {

int32_t HexByteCount(std::string_view text) noexcept {
    // Clamped before the cast, so the count of a huge text cannot turn negative.
    return static_cast<int32_t>(std::min<std::size_t>(text.size() / 2, std::numeric_limits<int32_t>::max()));
}

std::size_t DecodeHexPrefix(std::string_view text, std::string& bytes) {
    const std::size_t pairs = text.size() / 2;
    bytes.reserve(bytes.size() + pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const int hi = HexDigitValue(text[2 * i]);
        const int lo = HexDigitValue(text[2 * i + 1]);
        // Pairs already decoded stay in bytes: "41G0" appends 'A' and returns 2.
        if (hi < 0 || lo < 0) return 2 * i;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return std::string_view::npos;
}

std::string DecodeHexBytes(std::string_view text) {
    std::string bytes;
    // For "41G0" the exception carries "$G0", the bad pair alone.
    if (const auto bad = DecodeHexPrefix(text, bytes); bad != std::string_view::npos)
        throw ConversionError("$" + std::string(text.substr(bad, 2)));
    return bytes;
}

bool IsHexByteText(std::string_view text) noexcept {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        if (HexDigitValue(text[i]) < 0 || HexDigitValue(text[i + 1]) < 0) return false;
    return true;
}

std::string EncodeHexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Unsigned, so that the shift cannot give a negative index.
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = kDigits[b >> 4];
        text[2 * i + 1] = kDigits[b & 0x0F];
    }
    return text;
}

}  // namespace tessolan
