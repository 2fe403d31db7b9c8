/*
 * Pins down the text helpers on single bytes, short strings and tables of inputs: case folding,
 * trimming, counting, number parsing, conversion between Windows-1251 and UTF-8, line splitting
 * and hex output. The functions are called directly and share no state, so the tests may run in
 * any order. Much of the weight lies on the edges, such as empty text, 32-bit limits, embedded
 * NULs and mixed line ends.
 */
#include "text/text_utils.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_support.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace tessolan {
namespace {

using test::Cp;

TEST(UpperText, Windows1251Letters) {
    EXPECT_EQ(UpperText(Cp("ёжик Patch")), Cp("ЁЖИК PATCH"));
    EXPECT_EQ(UpperText(Cp("яЯ{}~1")), Cp("ЯЯ{}~1"));
    // Bytes outside the letters stay as they are.
    EXPECT_EQ(UpCaseChar('\xB3'), '\xB3');
    // 0xDF is already a capital letter in Windows-1251, the last one before the small letters
    // begin at 0xE0.
    EXPECT_EQ(UpCaseChar('\xDF'), '\xDF');
}

TEST(TrimSpaces, OnlySpaces) {
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");
    EXPECT_EQ(TrimSpaces("   "), "");
}

TEST(CountOccurrences, NonOverlapping) {
    // Three spaces hold one pair: the search goes on after the match at 0, and the single space
    // left is too short.
    EXPECT_EQ(CountOccurrences("  ", "   "), 1);
    EXPECT_EQ(CountOccurrences("  ", "    "), 2);
    EXPECT_EQ(CountOccurrences("  ", ""), 0);
    // An empty needle counts as not found, although it would match at every position.
    EXPECT_EQ(CountOccurrences("", "abc"), 0);
    EXPECT_EQ(CountOccurrences("ab", "xabyab"), 2);
}

TEST(EqualNoCase, ComparesUpperTextsWithoutCopying) {
    EXPECT_TRUE(EqualNoCase(Cp("ёжик ab12"), Cp("ЁЖИК AB12")));
    EXPECT_TRUE(EqualNoCase("", ""));
    EXPECT_FALSE(EqualNoCase("ab", "abc"));     // a prefix is not equal
    EXPECT_FALSE(EqualNoCase("\xB3", "\xB2"));  // bytes outside the letters compare as they are
}

TEST(HexDigitValue, BothLetterCasesAndNothingElse) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // '\xC0' is negative where char is signed, so it must not be taken for a small value. The int
    // cast prints the byte as a number on failure.
    for (const char c : {'g', 'G', ' ', '$', 'x', '\0', '\xC0'}) EXPECT_EQ(HexDigitValue(c), -1) << int(c);
}

// For a case with ok false the value is not looked at; the test expects a ConversionError instead.
struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
};

TEST(StrToInt, Table) {
    // Hex input fills 32 bits and wraps to negative, so 0xFFFFFFFF is -1, while decimal stops at
    // the signed limits. Leading zeros do not count towards the width: 0x000000001 has nine digits
    // and still gives 1. A sign goes with decimal digits but not with a hex prefix. Spaces are
    // skipped in front, but neither a tab in front nor a space behind is accepted.
    const IntCase cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"-5", true, -5},
        {"+7", true, 7},
        {"  42", true, 42},
        {"007", true, 7},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"$1F", true, 31},
        {"x10", true, 16},
        {"X10", true, 16},
        {"0x1a", true, 26},
        {"0XFF", true, 255},
        {"0xFFFFFFFF", true, -1},
        {"0x80000000", true, INT32_MIN},
        {"0x100000000", false, 0},
        {"0x000000001", true, 1},
        {"-0x10", false, 0},
        {"-$10", false, 0},
        {"0x", false, 0},
        {"$", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"12 ", false, 0},
        {"1 2", false, 0},
        {"12ab", false, 0},
        {"+", false, 0},
        {"--1", false, 0},
        {"0x1G", false, 0},
        {"\t1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            try {
                StrToInt(c.text);
                ADD_FAILURE() << "no error";
            } catch (const ConversionError& e) {
                EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
            }
        }
    }
}

// The message is shown as a C string: a NUL in the text must not cut it short.
TEST(StrToInt, ANulInTheTextIsShownInTheError) {
    try {
        // The explicit length of 7 keeps the NUL and the two letters after it; built from the
        // literal alone, the string would end at "0x20".
        StrToInt(std::string("0x20\0zz", 7));
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'0x20\\0zz' is not a valid integer value");
    }
}

TEST(Cp1251, RoundTripsEveryByte) {
    std::string all;
    // The counter is an int because an unsigned char would wrap before reaching 256. The range
    // includes 0x98, which Windows-1251 leaves unassigned and which must survive the round trip
    // too.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
    EXPECT_EQ(Cp1251ToUtf8("\xC4\xE0 \xA8"), "Да Ё");
    // One character without a Windows-1251 counterpart becomes one question mark, though it takes
    // three bytes in UTF-8.
    EXPECT_EQ(Utf8ToCp1251("日"), "?");
}

// The choice is made line by line: the first line holds bytes that are not valid UTF-8 and is
// converted, while the path below it is UTF-8 already and would be garbled by a second conversion.
TEST(FailureTextToUtf8, ConvertsOnlyTheLinesThatAreNotUtf8) {
    // A conversion error naming a patch-file value, then the patch file's path on its own line.
    EXPECT_EQ(FailureTextToUtf8("'\xC4\xE0' is not a valid integer value\n/home/u/Патчи/a.smp"),
              "'Да' is not a valid integer value\n/home/u/Патчи/a.smp");
    EXPECT_EQ(FailureTextToUtf8("Read beyond end of file"), "Read beyond end of file");
    EXPECT_EQ(FailureTextToUtf8("a\n"), "a\n");
}

TEST(SplitLines, AllLineEnds) {
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n"), (std::vector<std::string>{"a"}));
    // After "b" the first CR ends that line, and the CR LF that follows ends an empty one. The
    // last line end opens no further line.
    EXPECT_EQ(SplitLines("a\n\nb\r\r\n"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_TRUE(SplitLines("").empty());
}

TEST(HexOffset, UpperCaseWithoutLeadingZerosAndASign) {
    EXPECT_EQ(HexOffset(0), "0x0");
    EXPECT_EQ(HexOffset(0x1A2B), "0x1A2B");
    EXPECT_EQ(HexOffset(-16), "-0x10");
    // The magnitude of INT64_MIN does not fit in int64_t, so it has to be formed as an unsigned
    // number.
    EXPECT_EQ(HexOffset(INT64_MIN), "-0x8000000000000000");
    EXPECT_EQ(HexOffset(static_cast<uint32_t>(-1)), "0xFFFFFFFF");  // how a 32-bit offset is shown unsigned
    EXPECT_EQ(HexDigits(0xABCDEF0123456789ull), "ABCDEF0123456789");
}

}  // namespace
}  // namespace tessolan
