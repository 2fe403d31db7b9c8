#include "firmware/hex_bytes.h"

#include <algorithm>
#include <limits>

#include "firmware/firmware_file.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

// Decodes pairs until the first bad one; returns its position or npos.
std::size_t DecodePrefix(std::string_view text, std::string& out) {
    const std::size_t pairs = text.size() / 2;
    out.reserve(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const int hi = HexDigitValue(text[2 * i]);
        const int lo = HexDigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return 2 * i;
        out += static_cast<char>(hi * 16 + lo);
    }
    return std::string_view::npos;
}

[[noreturn]] void ThrowBadPair(std::string_view text, std::size_t pos) {
    throw ConversionError("$" + std::string(text.substr(pos, 2)));
}

}  // namespace

int32_t HexByteCount(std::string_view text) noexcept {
    return static_cast<int32_t>(std::min<std::size_t>(text.size() / 2, std::numeric_limits<int32_t>::max()));
}

std::string EncodeHexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = kDigits[b >> 4];
        text[2 * i + 1] = kDigits[b & 0x0F];
    }
    return text;
}

std::string DecodeHexBytes(std::string_view text) {
    std::string bytes;
    if (const auto bad = DecodePrefix(text, bytes); bad != std::string_view::npos) ThrowBadPair(text, bad);
    return bytes;
}

bool IsHexByteText(std::string_view text) noexcept {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        if (HexDigitValue(text[i]) < 0 || HexDigitValue(text[i + 1]) < 0) return false;
    return true;
}

std::string ReadHexBytes(FirmwareFile& file, int32_t offset, int32_t count) {
    return EncodeHexBytes(file.ReadRaw(offset, count));
}

void WriteHexBytes(FirmwareFile& file, int32_t offset, std::string_view text) {
    std::string bytes;
    const auto bad = DecodePrefix(text, bytes);
    if (!bytes.empty()) file.WriteRaw(offset, bytes);
    if (bad != std::string_view::npos) ThrowBadPair(text, bad);
}

}  // namespace tessolan
