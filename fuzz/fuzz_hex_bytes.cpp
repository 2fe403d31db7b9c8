// Hex byte texts: decoding and encoding as round trips, the check that tells a valid text, and the
// write of a text into a firmware file (bytes before a bad pair written, the pair named in the error).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "firmware/firmware_file.h"
#include "firmware/hex_bytes.h"
#include "fuzz_support.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace {

using namespace tessolan::fuzz;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The position of the first pair that is not two hex digits, or npos.
std::size_t FirstBadPair(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        if (!IsHexDigit(text[i]) || !IsHexDigit(text[i + 1])) return i;
    return std::string_view::npos;
}

// The error text for a bad pair, with a NUL shown as \0.
std::string BadPairText(std::string_view pair) {
    std::string shown = "'$";
    for (char c : pair) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown + "' is not a valid integer value";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const FuzzFolder folder;

    // Any bytes encode to two upper-case digits each and decode back to themselves.
    const std::string encoded = tessolan::EncodeHexBytes(input);
    Check(encoded.size() == 2 * input.size(), "encoding is not two digits per byte");
    Check(tessolan::IsHexByteText(encoded), "an encoded text is not valid");
    Check(tessolan::UpperText(encoded) == encoded, "an encoded text is not upper case");
    Check(tessolan::DecodeHexBytes(encoded) == input, "decoding an encoded text gives other bytes");

    // The input as a text: valid exactly when no pair is bad, and then it encodes back to itself
    // upper-cased, without a trailing odd digit.
    const std::size_t bad = FirstBadPair(input);
    Check(tessolan::IsHexByteText(input) == (bad == std::string_view::npos), "the validity check disagrees");
    std::string decoded;
    try {
        decoded = tessolan::DecodeHexBytes(input);
        Check(bad == std::string_view::npos, "a bad pair was decoded");
        Check(decoded.size() == input.size() / 2, "decoding gives the wrong byte count");
        Check(tessolan::EncodeHexBytes(decoded) == tessolan::UpperText(input.substr(0, input.size() / 2 * 2)),
              "a decoded text does not encode back");
    } catch (const tessolan::ConversionError& e) {
        Check(bad != std::string_view::npos, "a valid text failed to decode");
        Check(e.what() == BadPairText(input.substr(bad, 2)), "the error does not name the bad pair");
    }

    // Written into a firmware file: the pairs before a bad one land at the offset, nothing after.
    const auto path = folder / "firmware.cla";
    const std::string before(8, '\x55');
    WriteBytes(path, before);
    const int32_t offset = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 8;
    const std::size_t good = (bad == std::string_view::npos ? input.size() : bad) / 2;
    try {
        auto file = tessolan::FirmwareFile::Open(path);
        try {
            tessolan::WriteHexBytes(file, offset, input);
            Check(bad == std::string_view::npos, "a bad pair was written");
        } catch (const tessolan::ConversionError& e) {
            Check(bad != std::string_view::npos, "a valid text failed to write");
            Check(e.what() == BadPairText(input.substr(bad, 2)), "the write error does not name the bad pair");
        }
        file.Close();
    } catch (const tessolan::InOutError&) {
        Fail("the firmware file could not be written");
    }
    std::string expected = before;
    const std::string written = tessolan::DecodeHexBytes(input.substr(0, 2 * good));
    if (expected.size() < offset + written.size()) expected.resize(offset + written.size());
    expected.replace(static_cast<std::size_t>(offset), written.size(), written);
    Check(ReadBytes(path) == expected, "the file does not hold the bytes before the bad pair");
    return 0;
}
