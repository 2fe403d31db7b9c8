// The icon-set tool on hand-made sets: which change covers a set, its count, stepping with
// wrap-around, and decoding one icon's pixels, including the sets it must refuse.
#include "operations/icon_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::ErrorText;

// Builds catalogues holding one icon set and a few resource-pack changes, loads the set from them,
// and steps and decodes it. Loading picks the hex text that starts at the set's first byte;
// stepping moves an index that is 0 after loading and counts icons from 1, so the decoding tests
// step forward before they decode. A pixel is six hex digits read as three groups of two, and red,
// green and blue take six bits each from the top: 03F000 gives green 63 * 4 = 252. Errors are
// compared by their message.
TChangeRec PackChange(int32_t offset, std::string to) {
    TChangeRec c;
    c.Offset = offset;
    c.To = std::move(to);
    return c;
}

// Bpp comes back as IconBpp; the pixel texts in these tests take 24 bits each all the same.
TResmapRec Set(int32_t offset, int32_t width, int32_t height, int32_t count) {
    TResmapRec r;
    r.Offset = offset;
    r.Title = "set";
    r.Width = width;
    r.Height = height;
    r.Count = count;
    r.Bpp = 16;
    return r;
}

// One patch whose first data block has the one set and one resource pack per list of changes.
Catalogue OneSet(TResmapRec set, std::vector<std::vector<TChangeRec>> packs) {
    Catalogue catalogue;
    TDataRec& data = catalogue.PatchRecs.emplace_back().Data.emplace_back();
    data.Resmaps.push_back(std::move(set));
    // The packs keep the order of the list, which decides which change wins. An empty list leaves
    // the block without resource packs.
    for (auto& changes : packs) data.Respacks.emplace_back().Changes = std::move(changes);
    return catalogue;
}

TEST(LoadIconSet, TheLastChangeWritingTheFirstByteSuppliesThePixels) {
    struct Case {
        const char* name;
        int32_t offset;
        std::vector<std::vector<TChangeRec>> packs;
        const char* pixels;
    };
    // A change covers as many bytes as its text has digit pairs. FC0000 at 0x100 covers 0x100 to
    // 0x102, so it misses a set at 0x103; a set at 0x104 skips 4 bytes, or 8 digits, of a change
    // at 0x100.
    const Case cases[] = {
        {"starting 4 bytes before: from the 9th digit", 0x104, {{PackChange(0x100, "11223344FC0000")}}, "FC0000"},
        {"starting at the offset: the whole text", 0x100, {{PackChange(0x100, "03F000")}}, "03F000"},
        {"ending at the offset does not cover",
         0x103,
         {{PackChange(0x100, "FC0000"), PackChange(0x103, "03F000")}},
         "03F000"},
        {"the later pack wins", 0, {{PackChange(0, "FC0000")}, {PackChange(0, "000FC0")}}, "000FC0"},
        {"an odd digit is kept", 0, {{PackChange(0, "FC00000")}}, "FC00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue = OneSet(Set(c.offset, 1, 1, 1), c.packs);
        const IconSet set = LoadIconSet(catalogue, 0, 0);
        EXPECT_TRUE(set.Covered);
        EXPECT_EQ(set.IconPixels, c.pixels);
        EXPECT_EQ(set.IconIndex, 0);
        EXPECT_EQ(set.IconName, "set");
        EXPECT_EQ(set.IconBpp, 16);
    }
}

// LoadIconSet writes to the catalogue it is given, so the record's Count is checked after the
// call.
TEST(LoadIconSet, CountZeroBecomesOneInTheCatalogueOnceAPackChangeExists) {
    Catalogue covered = OneSet(Set(0, 1, 1, 0), {{PackChange(0, "FC0000")}});
    EXPECT_EQ(LoadIconSet(covered, 0, 0).IconCount, 1);
    EXPECT_EQ(covered.PatchRecs[0].Data[0].Resmaps[0].Count, 1);

    // A change elsewhere still sets the record's count, but the set itself has no icons.
    Catalogue elsewhere = OneSet(Set(0x500, 1, 1, 0), {{PackChange(0, "FC0000")}});
    const IconSet uncovered = LoadIconSet(elsewhere, 0, 0);
    EXPECT_FALSE(uncovered.Covered);
    EXPECT_EQ(uncovered.IconCount, 0);
    EXPECT_TRUE(uncovered.IconPixels.empty());
    EXPECT_EQ(elsewhere.PatchRecs[0].Data[0].Resmaps[0].Count, 1);

    // Without any pack change the record keeps its count of 0.
    Catalogue noPack = OneSet(Set(0, 1, 1, 0), {});
    EXPECT_EQ(LoadIconSet(noPack, 0, 0).IconCount, 0);
    EXPECT_EQ(noPack.PatchRecs[0].Data[0].Resmaps[0].Count, 0);
}

TEST(StepIcon, WrapsAtBothEnds) {
    Catalogue catalogue = OneSet(Set(0, 1, 1, 3), {{PackChange(0, "FC000003F000000FC0")}});
    IconSet set = LoadIconSet(catalogue, 0, 0);
    std::vector<int32_t> shown;
    // From 0 the first step shows icon 1, so the fourth is the one that wraps from 3 to 1. The
    // first step back then wraps from 1 to 3.
    for (int i = 0; i < 4; ++i) {
        StepIconForward(set);
        shown.push_back(set.IconIndex);
    }
    for (int i = 0; i < 3; ++i) {
        StepIconBack(set);
        shown.push_back(set.IconIndex);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 3, 1, 3, 2, 1}));

    Catalogue one = OneSet(Set(0, 1, 1, 1), {{PackChange(0, "FC0000")}});
    IconSet single = LoadIconSet(one, 0, 0);
    StepIconForward(single);
    StepIconForward(single);
    EXPECT_EQ(single.IconIndex, 1);
    StepIconBack(single);
    EXPECT_EQ(single.IconIndex, 1);

    // The record says 4 icons, but no change covers the set, so the index stays at 0 in both
    // directions.
    Catalogue none = OneSet(Set(0x500, 1, 1, 4), {{PackChange(0, "FC0000")}});
    IconSet uncovered = LoadIconSet(none, 0, 0);
    StepIconForward(uncovered);
    EXPECT_EQ(uncovered.IconIndex, 0);
    StepIconBack(uncovered);
    EXPECT_EQ(uncovered.IconIndex, 0);
}

TEST(DecodeIconPage, ThePixelsOfTheShownIconRowByRow) {
    // Two icons of 2 x 1; the second is blue then black (the low six bits are ignored).
    Catalogue catalogue = OneSet(Set(0, 2, 1, 2), {{PackChange(0, "fc000003f000000FC000003F")}});
    // An icon takes 2 * 1 * 6 = 12 digits, so the second starts at the 13th. Upper and lower case
    // digits are both read.
    IconSet set = LoadIconSet(catalogue, 0, 0);
    std::vector<IconRgb> pixels;
    StepIconForward(set);
    DecodeIconPage(set, pixels);
    EXPECT_EQ(pixels, (std::vector<IconRgb>{{252, 0, 0}, {0, 252, 0}}));
    StepIconForward(set);
    // The same vector is used again: decoding replaces the first icon's pixels instead of adding
    // to them.
    DecodeIconPage(set, pixels);
    EXPECT_EQ(pixels, (std::vector<IconRgb>{{0, 0, 252}, {0, 0, 0}}));
    EXPECT_EQ(IconPageSize(set).Width, 2);
    EXPECT_EQ(IconPageSize(set).Height, 1);
}

TEST(DecodeIconPage, ABadGroupStopsAfterThePixelsBeforeIt) {
    // G1 is the first group of the second pixel, so the first is complete and stays in the vector
    // when the error is thrown.
    Catalogue catalogue = OneSet(Set(0, 2, 1, 1), {{PackChange(0, "FC0000G10000")}});
    IconSet set = LoadIconSet(catalogue, 0, 0);
    StepIconForward(set);
    std::vector<IconRgb> pixels;
    EXPECT_EQ(ErrorText([&] { DecodeIconPage(set, pixels); }), "'$G1' is not a valid integer value");
    EXPECT_EQ(pixels, (std::vector<IconRgb>{{252, 0, 0}}));
}

TEST(DecodeIconPage, TheLastGroupCutToOneDigitIsRead) {
    // Five digits give the groups FC, 00 and 0. A group of one digit is a valid number, while an
    // empty group is an error.
    Catalogue catalogue = OneSet(Set(0, 1, 1, 1), {{PackChange(0, "FC000")}});  // last group "0"
    IconSet set = LoadIconSet(catalogue, 0, 0);
    StepIconForward(set);
    std::vector<IconRgb> pixels;
    DecodeIconPage(set, pixels);
    EXPECT_EQ(pixels, (std::vector<IconRgb>{{252, 0, 0}}));
}

TEST(DecodeIconPage, AnUncoveredSetHasNothingToDraw) {
    Catalogue catalogue = OneSet(Set(0x500, 4, 4, 1), {{PackChange(0, "FC0000")}});
    IconSet set = LoadIconSet(catalogue, 0, 0);
    StepIconForward(set);
    // Starts with a leftover pixel to show that decoding empties the vector even when there is
    // nothing to draw.
    std::vector<IconRgb> pixels{{1, 2, 3}};
    DecodeIconPage(set, pixels);
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(IconPageSize(set).Width, 0);
    EXPECT_EQ(IconPageSize(set).Height, 0);
}

TEST(DecodeIconPage, RefusedSetsDecodeNothing) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        int32_t count;
        int steps;
        const char* pixels;
        const char* error;
    };
    // The products leave the integer ranges: 100000 * 100000 pixels exceed 32 bits, and the last
    // icon of the largest set would start at a digit position beyond 64 bits. The error still
    // names the group where reading the text would have failed.
    const Case cases[] = {
        {"huge size, short text", 100000, 100000, 1, 1, "FC0000", "'$' is not a valid integer value"},
        {"just over the partial bound, bad digit", 4097, 4096, 1, 1, "FC00ZZ", "'$ZZ' is not a valid integer value"},
        {"largest size and index", INT32_MAX, INT32_MAX, INT32_MAX, 0, "FC0000", "'$' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue = OneSet(Set(0, c.width, c.height, c.count), {{PackChange(0, c.pixels)}});
        IconSet set = LoadIconSet(catalogue, 0, 0);
        // Zero steps marks the case whose index is set directly, as reaching it forwards would
        // take INT32_MAX steps.
        if (c.steps == 0) {
            set.IconIndex = c.count;  // the last icon, as "<" from the first shows it
        }
        for (int i = 0; i < c.steps; ++i) StepIconForward(set);
        // For these sets the size query already throws, with the same error as decoding.
        EXPECT_EQ(ErrorText([&] { IconPageSize(set); }), c.error);
        std::vector<IconRgb> pixels;
        EXPECT_EQ(ErrorText([&] { DecodeIconPage(set, pixels); }), c.error);
        // The first case has one whole pixel in its text, yet none is returned, unlike for sets of
        // a normal size.
        EXPECT_TRUE(pixels.empty());
    }
}

// Sets of a normal size keep their surface when the text ends or fails early: the pixels before
// the failure are drawn; a size that is not positive draws nothing and fails nowhere.
TEST(DecodeIconPage, ShortTextsKeepTheSizeAndThePixelsBeforeTheFailure) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        int32_t count;
        int steps;
        const char* pixels;
        IconSize size;
        std::size_t drawn;
        const char* error;  // "" when none
    };
    // Drawn counts whole pixels before the failure: 12 digits give 2 of 16, and the next group is
    // empty, hence the bare '$'. FC00ZZ fails inside its first pixel and gives 0. The third 1 x 1
    // icon starts at digit 12, just where the text ends.
    const Case cases[] = {
        {"zero width", 0, 4, 1, 1, "FC0000", {0, 0}, 0, ""},
        {"negative height", 2, -1, 1, 1, "FC0000", {0, 0}, 0, ""},
        {"text shorter than one icon", 4, 4, 1, 1, "FC0000FC0000", {4, 4}, 2, "'$' is not a valid integer value"},
        {"one pixel short", 2, 2, 1, 1, "FC000003F000000FC0", {2, 2}, 3, "'$' is not a valid integer value"},
        {"short text with a bad digit", 4, 4, 1, 1, "FC00ZZ", {4, 4}, 0, "'$ZZ' is not a valid integer value"},
        {"an icon past the text's end", 1, 1, 3, 3, "FC0000FC0000", {1, 1}, 0, "'$' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue = OneSet(Set(0, c.width, c.height, c.count), {{PackChange(0, c.pixels)}});
        IconSet set = LoadIconSet(catalogue, 0, 0);
        for (int i = 0; i < c.steps; ++i) StepIconForward(set);
        // Called outside ErrorText: the size must be returned without an error even where decoding
        // fails.
        const IconSize size = IconPageSize(set);
        EXPECT_EQ(size.Width, c.size.Width);
        EXPECT_EQ(size.Height, c.size.Height);
        std::vector<IconRgb> pixels;
        EXPECT_EQ(ErrorText([&] { DecodeIconPage(set, pixels); }), std::string(c.error).empty() ? "no error" : c.error);
        // Checked after the error as well, since the pixels decoded before it must remain in the
        // vector.
        EXPECT_EQ(pixels.size(), c.drawn);
    }
}

}  // namespace
}  // namespace tessolan
