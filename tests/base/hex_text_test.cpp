/*
 * Checks HexText, which keeps a text as packed bytes when it is a non-empty, even run of
 * upper-case hex digits and as plain characters otherwise. Whichever form is used, reading,
 * comparing, appending, cutting and decoding must give what the written text gives, so most tests
 * run the same step on a std::string and compare. Others cover independent copies and texts made
 * under a HexTextArena scope that are used on another thread and after the arena has gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/hex_text.h"
#include "firmware/firmware_file.h"
#include "support/test_support.h"
#include "text/errors.h"
#include "text/hex_byte_text.h"

namespace tessolan {
namespace {

using test::Cp;

// Whatever form a text is kept in, it reads back exactly as written.
TEST(HexText, EveryTextReadsBackAsWritten) {
    // The last row splits its literal because "\01" would be read as one octal escape, and gives
    // the length because the text holds a zero byte.
    struct Case {
        const char* name;
        std::string text;
        // Only text that packing can give back unchanged may be packed: "0aff" would return as
        // "0AFF", and "ABC" has half a byte left over.
        bool packed;
    } const cases[] = {
        {"empty", "", false},
        {"upper case", "0AFF", true},
        {"lower case", "0aff", false},
        {"mixed case", "0aFF", false},
        {"odd digit", "ABC", false},
        {"single digit", "A", false},
        {"reference", "embedded:12", false},
        {"not hex", "12ZZ34", false},
        {"Cyrillic", Cp("ёжик"), false},
        {"inside the object", std::string(32, 'F'), true},
        {"one past the object", std::string(34, 'E'), true},
        {"long lower case", std::string(1001, 'a'), false},
        {"long upper case", std::string(100000, '7'), true},
        {"zero bytes",
         std::string("00\0"
                     "1",
                     4),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HexText text(c.text);
        EXPECT_EQ(text.Text(), c.text);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_EQ(text.empty(), c.text.empty());
        EXPECT_EQ(text.IsPacked(), c.packed);
        EXPECT_TRUE(text == c.text);
        EXPECT_FALSE(text == c.text + "0");
        EXPECT_TRUE(text == HexText(c.text));
        if (c.packed) {
            EXPECT_EQ(text.Bytes(), DecodeHexBytes(std::string_view(c.text)));
        }
    }
    // Equality is that of the written texts, so letter case counts even though both decode to the
    // same bytes.
    EXPECT_FALSE(HexText("0AFF") == HexText("0aff"));
    EXPECT_EQ(HexText::FromBytes(std::string("\x0A\xFF", 2)), "0AFF");
    EXPECT_EQ(HexText::FromBytes(""), "");
}

// Every byte value, and every character next to the digits' ranges at every place in a word.
TEST(HexText, KeptAsBytesExactlyWhenEveryCharacterIsAnUpperCaseDigit) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const std::string digits = EncodeHexBytes(bytes);
    const HexText all(digits);
    ASSERT_TRUE(all.IsPacked());
    EXPECT_EQ(all.Bytes(), bytes);
    EXPECT_EQ(all.Text(), digits);
    EXPECT_EQ(HexText::FromBytes(bytes), digits);
    // '/' and ':' border the decimal digits, '@' and 'G' the letters, and '`' comes just before
    // 'a'. The values 0x80, 0xB0 and 0xC1 are zero, '0' and 'A' with the top bit set, which a
    // check that drops that bit would let through.
    for (const char odd : {'/', ':', '@', 'G', '`', 'a', 'f', ' ', '\0', '\x80', '\xB0', '\xC1'}) {
        // Twenty-four digits make three words of eight characters, so the odd one stands at each
        // place of a first, a middle and a last word.
        for (std::size_t at = 0; at < 24; ++at) {
            std::string text = digits.substr(0, 24);
            text[at] = odd;
            const HexText mixed(text);
            EXPECT_FALSE(mixed.IsPacked()) << int(static_cast<unsigned char>(odd)) << " at " << at;
            EXPECT_EQ(mixed.Text(), text);
        }
    }
}

TEST(HexText, CopiesAreIndependent) {
    const std::string big(200, 'C');
    HexText a(big);
    HexText b = a;  // shares a's storage
    // Appending to b must not show in a, which is compared next.
    b += "DD";
    EXPECT_EQ(a, big);
    EXPECT_EQ(b, big + "DD");
    HexText c = b;
    c = "x";
    EXPECT_EQ(b, big + "DD");
    HexText d = std::move(c);
    EXPECT_EQ(d, "x");
    EXPECT_TRUE(c.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
    const HexText& same = d;
    // Assigning a text to itself must keep its content.
    d = same;
    EXPECT_EQ(d, "x");
    a = a.Text().substr(2);  // from a text that was a's own
    EXPECT_EQ(a, big.substr(2));
}

// Appending keeps the text exactly as the concatenation, and in the form that text would have.
TEST(HexText, AppendingGivesTheConcatenation) {
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        // The form goes by the whole text after the last part. "ABC" is plain until "D" makes it
        // "ABCD", which packs; "0A" packs until "ff" arrives, and "0B" cannot bring it back.
        bool packed;
    } const cases[] = {
        {"icon texts", {"000FC0", "0FC000", std::string(3000, 'A')}, true},
        {"lower case part", {"0A", "ff", "0B"}, false},
        {"odd digit completed", {"ABC", "D"}, true},
        {"odd digit left", {"AB", "C"}, false},
        {"into an empty text", {"", "12"}, true},
        {"reference then data", {"embedded:", "1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HexText text;
        std::string expected;
        for (const std::string& part : c.parts) {
            text += part;
            expected += part;
        }
        EXPECT_EQ(text, expected);
        EXPECT_EQ(text.IsPacked(), c.packed);
    }
}

TEST(HexText, SubstrOfEveryPosition) {
    const std::string digits = "0123456789ABCDEF00FF";
    const HexText text(digits);
    ASSERT_TRUE(text.IsPacked());
    // An odd position starts in the middle of a packed byte, such as three digits from 1, "123".
    // The position equal to the length is allowed and gives an empty text.
    for (std::size_t pos = 0; pos <= digits.size(); ++pos)
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::string::npos})
            EXPECT_EQ(text.substr(pos, count), digits.substr(pos, count)) << pos << " " << count;
    // One past the length throws, as it does for std::string.
    EXPECT_THROW((void)text.substr(digits.size() + 1), std::out_of_range);
}

// Texts from an arena, long and short, copied to another thread and kept after the arena is gone.
TEST(HexText, ArenaTextsOutliveTheArenaAndMoveBetweenThreads) {
    std::vector<std::string> written;
    // Even places hold upper-case-safe digits, which pack, and odd places lower-case ones, which
    // do not; the checks at the end rely on this alternation.
    for (const std::size_t digits : {std::size_t{2}, std::size_t{30}, std::size_t{4000}, std::size_t{1200000}})
        for (const char c : {'5', 'e'}) written.push_back(std::string(digits, c));
    std::vector<HexText> kept;
    {
        HexTextArena arena;
        std::vector<HexText> first;
        {
            const HexTextArena::Scope scope(arena);
            for (const std::string& text : written) first.emplace_back(text);
        }
        std::vector<HexText> second(first.size());
        // The thread opens a scope of its own on the same arena, then copies and extends texts
        // made on the first thread. The join must come before second is read and before the arena
        // ends.
        std::thread([&] {
            const HexTextArena::Scope scope(arena);
            for (std::size_t i = 0; i < first.size(); ++i) {
                second[i] = first[i];
                second[i] += "AB";
            }
        }).join();
        // Takes the packed texts from first and the plain, extended ones from second, so kept
        // holds four of each, in that order. Everything else goes with the block, and only these
        // copies remain to be checked.
        for (std::size_t i = 0; i < first.size(); i += 2) kept.push_back(first[i]);
        for (std::size_t i = 1; i < second.size(); i += 2) kept.push_back(second[i]);
    }
    for (std::size_t i = 0; i < written.size() / 2; ++i) EXPECT_EQ(kept[i], written[2 * i]);
    for (std::size_t i = 0; i < written.size() / 2; ++i)
        EXPECT_EQ(kept[written.size() / 2 + i], written[2 * i + 1] + "AB");
}

// UpperText(a) == UpperText(b) for every pair of forms.
TEST(HexText, EqualNoCase) {
    struct Case {
        std::string a;
        std::string b;
        // Whether the texts match with letter case aside. The rows pair packed with plain, plain
        // with plain, odd with even lengths, and letters outside ASCII.
        bool equal;
    } const cases[] = {
        {"AB01", "ab01", true},   {"AB01", "AB01", true}, {"ab01", "Ab01", true}, {"AB01", "AB02", false},
        {"ab011", "AB01", false}, {"", "", true},         {"A", "a", true},       {"ABC", "abc", true},
        {Cp("ё"), Cp("Ё"), true}, {"AB01", "AB0", false}, {"0G", "0g", true},     {"0AFF", "0afe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(EqualNoCase(HexText(c.a), HexText(c.b)), c.equal);
        // Swapped, because the two sides may be kept in different forms.
        EXPECT_EQ(EqualNoCase(HexText(c.b), HexText(c.a)), c.equal);
    }
}

// Decoding a text gives what decoding its written form gives, failures included.
TEST(HexText, DecodesLikeItsText) {
    for (const std::string text : {"0AFF", "0aff", "ABC", "", "12ZZ34", "embedded:1"}) {
        SCOPED_TRACE(text);
        std::string expected;
        std::string failure;
        try {
            expected = DecodeHexBytes(std::string_view(text));
        } catch (const ConversionError& e) {
            failure = e.what();
        }
        // An empty message means the plain text decoded without a failure. Otherwise the HexText
        // must fail too, and with the same message.
        if (failure.empty()) {
            EXPECT_EQ(DecodeHexBytes(HexText(text)), expected);
        } else {
            try {
                DecodeHexBytes(HexText(text));
                ADD_FAILURE() << "no failure";
            } catch (const ConversionError& e) {
                EXPECT_EQ(std::string(e.what()), failure);
            }
        }
    }
}

}  // namespace
}  // namespace tessolan
