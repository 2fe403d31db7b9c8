#include "text/path_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "text/directory_listing.h"

namespace tessolan {
namespace {

// Names as a Russian collection has them, in the order they must sort: letters compare by their
// upper-case form's code (so Ё, U+0401, comes before А, U+0410), names equal but for case by their
// bytes, and a name that is no UTF-8 after every other.
TEST(LessPathNoCase, CyrillicAndLatinNames) {
    const std::vector<std::string> sorted = {
        "1.bmp",
        "10.bmp",
        "2.bmp",
        "A.bmp",
        "a.bmp",
        "b.bmp",
        "Z_last_latin.bmp",
        "\xC3\xA9t\xC3\xA9.bmp",    // "été": é is U+00E9, upper-case U+00C9, after Z
        "\xC3\x89T\xC3\x89_2.bmp",  // "ÉTÉ_2"
        "\xD0\x81.bmp",             // "Ё"
        "\xD1\x91.bmp",             // "ё", equal to "Ё" but for case
        "\xD0\xB0_small.bmp",       // "а_small"
        "\xD0\xB0\xC0.bmp",         // "а" and a lone lead byte, which follows every character
        "\xD0\x91_cap.bmp",         // "Б_cap"
        "\xD0\xB2.bmp",             // "в"
        "\xD0\x95.bmp",             // "Е"
        "\xD0\xB5.bmp",             // "е"
        "\xD0\xB6.bmp",             // "ж"
        "\xD0\xAF.bmp",             // "Я"
        "\xC0\xB0.bmp",             // an overlong form of "0", not read as one
        "\xFF.bmp",
    };
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        SCOPED_TRACE(sorted[i]);
        EXPECT_FALSE(LessPathNoCase(sorted[i], sorted[i]));
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            EXPECT_TRUE(LessPathNoCase(sorted[i], sorted[j])) << "before " << sorted[j];
            EXPECT_FALSE(LessPathNoCase(sorted[j], sorted[i])) << "after " << sorted[j];
        }
    }
    std::vector<std::string> shuffled(sorted.rbegin(), sorted.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(), LessPathNoCase);
    EXPECT_EQ(shuffled, sorted);
}

// Only the case of letters is ignored: the letters of each alphabet meet their other case, and
// a prefix sorts before the longer name.
TEST(LessPathNoCase, EqualButForCaseThenByBytes) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"abc", "ABC"},           {"\xC3\xBF", "\xC5\xB8"},  // ÿ Ÿ
        {"\xC4\x8D", "\xC4\x8C"},                            // č Č
        {"\xCF\x89", "\xCE\xA9"},                            // ω Ω
        {"\xD1\x8F", "\xD0\xAF"},                            // я Я
        {"\xD1\x97", "\xD0\x87"},                            // ї Ї
        {"\xD2\x91", "\xD2\x90"},                            // ґ Ґ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        // Equal but for case, so the bytes decide.
        EXPECT_EQ(LessPathNoCase(c.lower, c.upper), std::string(c.lower) < std::string(c.upper));
        EXPECT_EQ(LessPathNoCase(c.upper, c.lower), std::string(c.upper) < std::string(c.lower));
        // A longer name with the other case still follows.
        EXPECT_TRUE(LessPathNoCase(c.lower, std::string(c.upper) + "0"));
        EXPECT_TRUE(LessPathNoCase(c.upper, std::string(c.lower) + "0"));
    }
}

// Patch files, definitions and bitmaps are listed in that order, whatever the case of their names.
TEST(ListDirectory, NamesInCaseInsensitiveUnicodeOrder) {
    test::TempDir dir;
    for (const char* name : {"в.smp", "Б.smp", "а.smp", "b.smp", "A.smp"}) {
        test::WriteFile(dir.Path() / PathFromText(name), "x");
    }
    std::vector<std::string> names;
    for (const DirEntry& entry : ListDirectory(dir.Path())) {
        names.push_back(entry.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.smp", "b.smp", "а.smp", "Б.smp", "в.smp"}));
}

}  // namespace
}  // namespace tessolan
