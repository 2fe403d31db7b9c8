#include "text/hex_byte_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

TEST(HexBytes, ByteCountIsHalfTheLengthRoundedDown) {
    EXPECT_EQ(HexByteCount(""), 0);
    EXPECT_EQ(HexByteCount("A"), 0);
    EXPECT_EQ(HexByteCount("ABC"), 1);
    EXPECT_EQ(HexByteCount("zz zz"), 2);  // the digits are not looked at
}

}  // namespace
}  // namespace tessolan
