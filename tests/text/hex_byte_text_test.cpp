#include "text/hex_byte_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/errors.h"

namespace tessolan {
namespace {

TEST(HexBytes, DecodeAndValidate) {
    EXPECT_EQ(EncodeHexBytes(std::string("\x00\xAB", 2)), "00AB");
    EXPECT_EQ(DecodeHexBytes("00aBc"), std::string("\x00\xAB", 2));
    EXPECT_TRUE(IsHexByteText("0aFf1"));
    EXPECT_FALSE(IsHexByteText("0g"));
    EXPECT_THROW(DecodeHexBytes("0g"), ConversionError);
}

// The pairs before the first bad one are appended to what the bytes held; its position is returned.
TEST(HexBytes, PrefixStopsAtTheFirstBadPair) {
    struct Case {
        const char* text;
        std::size_t bad;
        std::string bytes;
    };
    const Case cases[] = {
        {"", std::string_view::npos, ""},
        {"0aFf1", std::string_view::npos, "\x0A\xFF"},
        {"12G4", 2, "\x12"},
        {"g0", 0, ""},
        {"01 2", 2, "\x01"},
    };
    for (const Case& c : cases) {
        std::string bytes = "<";
        EXPECT_EQ(DecodeHexPrefix(c.text, bytes), c.bad) << c.text;
        EXPECT_EQ(bytes, "<" + c.bytes) << c.text;
    }
}

TEST(HexBytes, ByteCountIsHalfTheLengthRoundedDown) {
    EXPECT_EQ(HexByteCount(""), 0);
    EXPECT_EQ(HexByteCount("A"), 0);
    EXPECT_EQ(HexByteCount("ABC"), 1);
    EXPECT_EQ(HexByteCount("zz zz"), 2);  // the digits are not looked at
}

}  // namespace
}  // namespace tessolan
