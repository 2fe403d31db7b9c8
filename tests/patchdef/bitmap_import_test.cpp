/*
 * Checks how bitmaps in a patch file's folder become the icon text of the patch's icon sets. The
 * import tests write bitmaps into a temporary folder, build a record whose file name lies there,
 * run ImportBitmapIcons or CompleteResourceMaps on it, and compare the text in the packs that
 * appear in Respacks. That text has six hex digits per pixel, top row first, one icon after
 * another in file order. CompleteResourceMaps shares a BitmapIconCache between the sets, which
 * also collects notes on bitmaps left out. The pixel coding, the folder listing and the cache have
 * tests of their own.
 */
#include "patchdef/bitmap_import.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "bitmap_helpers.h"
#include "patchdef/icon_pixels.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::MakeBitmap;
using test::Rgb;
using test::TempDir;
using test::WriteFile;

// Builds expected icon text, where one repeat of six hex digits is one pixel: a 4 x 4 icon of one
// colour takes 16 repeats.
std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A record of one data block with the given icon sets, read from a file in folder.
TPatchRec RecordWithSets(const TempDir& folder, std::vector<TResmapRec> sets) {
    TPatchRec record;
    // No patch.smp is written: the name only tells the import which folder to search.
    record.FileName = (folder / "patch.smp").string();
    record.Data.emplace_back().Resmaps = std::move(sets);
    return record;
}

// Passes the numbers on unchecked, so that tests can ask for zero, negative and extreme sizes.
TResmapRec Set(int32_t offset, int32_t width, int32_t height, int32_t count) {
    TResmapRec set;
    set.Offset = offset;
    set.Width = width;
    set.Height = height;
    set.Count = count;
    return set;
}

// The three 6-bit channels are packed from the top of 24 bits, red first, and the last six bits
// stay 0. For 18, 52, 86 the channels become 4, 13, 21, or 000100 001101 010101 000000 in binary,
// which is 10D540.
TEST(IconPixels, EncodeDropsTwoLowBits) {
    struct Case {
        uint8_t r, g, b;
        const char* text;
    };
    const Case cases[] = {{255, 255, 255, "FFFFC0"}, {255, 0, 0, "FC0000"}, {0, 255, 0, "03F000"},
                          {0, 0, 255, "000FC0"},     {1, 2, 3, "000000"},   {18, 52, 86, "10D540"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeIconPixel(c.r, c.g, c.b), c.text);
    }
}

// Decoding cannot bring back the two bits that encoding dropped, so white returns as 63 * 4 = 252,
// and the blue of 86 packed into 10D540 returns as 84.
TEST(IconPixels, DecodeGivesChannelTimesFour) {
    const IconRgb white = DecodeIconPixel(0xFF, 0xFF, 0xC0);
    EXPECT_EQ(white.Red, 252);
    EXPECT_EQ(white.Green, 252);
    EXPECT_EQ(white.Blue, 252);
    const IconRgb mixed = DecodeIconPixel(0x10, 0xD5, 0x40);
    EXPECT_EQ(mixed.Red, 16);
    EXPECT_EQ(mixed.Green, 52);
    EXPECT_EQ(mixed.Blue, 84);
    // The six low bits of the last byte carry nothing.
    const IconRgb low = DecodeIconPixel(0x00, 0x00, 0x3F);
    EXPECT_EQ(low.Red + low.Green + low.Blue, 0);
}

TEST(ListBitmapFiles, FilesEndingInBmpOnly) {
    TempDir dir;
    // The name's ending decides, in either case. A file called just ".bmp" counts too, although
    // std::filesystem sees no extension in such a name; "bmp" lacks the dot, and "folder.bmp"
    // below is left out for being a directory.
    for (const char* name : {"b.bmp", "A.BMP", ".hidden.bmp", "c.bmpx", "d.txt", "bmp", ".bmp"})
        WriteFile(dir / name, "x");
    std::filesystem::create_directory(dir / "folder.bmp");
    const std::string folder = dir.Path().string();
    const auto listed = [](const std::string& prefix) {
        return std::vector<std::string>{prefix + ".bmp", prefix + ".hidden.bmp", prefix + "A.BMP", prefix + "b.bmp"};
    };
#ifdef _WIN32
    EXPECT_EQ(ListBitmapFiles(folder), listed(folder + "\\"));
#else
    EXPECT_EQ(ListBitmapFiles(folder), listed(folder + "/"));
#endif
    // A separator already at the end is kept and not doubled. The results start with the folder
    // text as given, so callers can compare them as strings.
    EXPECT_EQ(ListBitmapFiles(folder + "/"), listed(folder + "/"));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListBitmapFiles((dir / "missing").string()).empty());
}

// The separator stays on the result, so a file name can be appended directly, and a bare file name
// gives an empty folder.
TEST(FolderPart, UpToLastSeparator) {
    EXPECT_EQ(FolderPart("/a/b/p.smp"), "/a/b/");
    EXPECT_EQ(FolderPart("p.smp"), "");
    EXPECT_EQ(FolderPart("/p.smp"), "/");
}

// Rows stored bottom-up with padding: the text holds the top row first and skips the padding.
TEST(ImportBitmapIcons, RowsBottomUpWithPadding) {
    TempDir dir;
    // Each pixel gets its own red value, a multiple of 4 so that nothing is lost in encoding. Row
    // 1, column 2 gives 4 * 12 = 48, or 0x30, the last pixel expected below.
    const std::string bmp = MakeBitmap(3, 2, [](int row, int col) {
        return Rgb{static_cast<uint8_t>(4 * (10 * row + col)), 0, 0};
    });
    // Each row has 9 bytes of pixels and 3 of padding, so the padding is really there to be
    // skipped.
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    WriteFile(dir / "icon.bmp", bmp);
    TPatchRec record = RecordWithSets(dir, {Set(0x100, 3, 2, 1)});
    ImportBitmapIcons(record, 0);
    ASSERT_EQ(record.Data[0].Respacks.size(), 1u);
    const TRespackRec& pack = record.Data[0].Respacks[0];
    EXPECT_EQ(pack.Title, "");
    ASSERT_EQ(pack.Changes.size(), 1u);
    EXPECT_EQ(pack.Changes[0].Offset, 0x100);
    EXPECT_EQ(pack.Changes[0].From, "");
    EXPECT_EQ(pack.Changes[0].To, "000000"
                                  "040000"
                                  "080000"
                                  "280000"
                                  "2C0000"
                                  "300000");
}

TEST(ImportBitmapIcons, SortedByPathWithoutCaseAndOnlyMatchingSizes) {
    TempDir dir;
    WriteFile(dir / "b.bmp", MakeBitmap(1, 1, Rgb{0, 0, 4}));
    WriteFile(dir / "C.bmp", MakeBitmap(1, 1, Rgb{0, 0, 8}));
    WriteFile(dir / "a.BMP", MakeBitmap(1, 1, Rgb{0, 0, 12}));
    WriteFile(dir / "big.bmp", MakeBitmap(2, 1, Rgb{255, 255, 255}));
    WriteFile(dir / "down.bmp", MakeBitmap(1, -1, Rgb{255, 0, 0}));  // stored top-down
    // The count of 5 is held against the number of bitmaps in the folder, not of those that fit.
    // Five files meet it, and the text then holds just the three icons of 1 x 1, with blue 12, 8
    // and 4 telling the files apart. "down.bmp" drops out because its header height is -1, not 1.
    TPatchRec record = RecordWithSets(dir, {Set(0, 1, 1, 5)});
    ImportBitmapIcons(record, 0);
    EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To, "0000C0"
                                                              "000040"
                                                              "000080");
}

// Only uncompressed 24-bit bitmaps are decoded, whichever header they have; any other format is
// left out like another size, and noted when its size was asked for. An 8-bit picture's rows are
// shorter than 24-bit ones would be, so read as such they would run past its end.
TEST(ImportBitmapIcons, OnlyUncompressed24BitBitmapsAreUsed) {
    struct Case {
        const char* name;
        test::BitmapFormat format;
        int32_t width;
        const char* problem;  // nullptr: used, or left out unnoted for its size
    };
    // The expected note names the compression method only when the field is not 0. The last case
    // has an unusable format as well, but its width of 5 does not fit the set, so no note is
    // expected.
    const Case cases[] = {
        {"24-bit with a V5 header", {24, 0, 124}, 4, nullptr},
        {"24-bit with a V4 header", {24, 0, 108}, 4, nullptr},
        {"32-bit with alpha", {32, 0, 40}, 4, "32-bit bitmap"},
        {"32-bit with bit fields and a V5 header", {32, 3, 124}, 4, "32-bit bitmap (compression method 3)"},
        {"8-bit with a palette", {8, 0, 40}, 4, "8-bit bitmap"},
        {"8-bit run-length compressed", {8, 1, 40}, 4, "8-bit bitmap (compression method 1)"},
        {"24-bit but compressed", {24, 4, 40}, 4, "24-bit bitmap (compression method 4)"},
        {"1-bit", {1, 0, 40}, 4, "1-bit bitmap"},
        {"32-bit of another size", {32, 0, 40}, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // This usable bitmap sorts first, so its 16 red pixels must be there in every case, and
        // leaving out b.bmp must not cost the set its other icons.
        WriteFile(dir / "a.bmp", MakeBitmap(4, 4, Rgb{255, 0, 0}));
        WriteFile(dir / "b.bmp", MakeBitmap(c.width, 4, Rgb{0, 0, 255}, c.format));
        TPatchRec record = RecordWithSets(dir, {Set(0x100, 4, 4, 2)});
        BitmapIconCache cache;
        CompleteResourceMaps(record, cache);
        const bool used = c.problem == nullptr && c.width == 4;
        EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To,
                  Repeat("FC0000", 16) + (used ? Repeat("000FC0", 16) : ""));
        if (c.problem) {
            ASSERT_EQ(cache.Skipped().size(), 1u);
            EXPECT_EQ(cache.Skipped()[0].Path, (dir / "b.bmp").string());
            EXPECT_EQ(cache.Skipped()[0].Problem, c.problem);
        } else {
            EXPECT_TRUE(cache.Skipped().empty());
        }
    }
}

// A bitmap that two icon sets of its size leave out is noted once.
TEST(BitmapIconCache, NotesABitmapLeftOutOnce) {
    TempDir dir;
    WriteFile(dir / "a.bmp", MakeBitmap(1, 1, Rgb{}, {32, 0, 40}));
    TPatchRec record = RecordWithSets(dir, {Set(0x100, 1, 1, 1), Set(0x200, 1, 1, 1)});
    BitmapIconCache cache;
    CompleteResourceMaps(record, cache);
    // Both sets still get a pack, since the one file in the folder meets their count of 1 even
    // though its format gives no icon.
    EXPECT_EQ(record.Data[0].Respacks.size(), 2u);
    EXPECT_EQ(cache.Skipped().size(), 1u);
}

// A set is imported only if the folder holds at least as many bitmaps as its count, whatever their
// size. The three steps run with ten, eleven and nine files. Each run gets a fresh record and no
// cache, so it sees the folder as it is at that moment.
TEST(ImportBitmapIcons, TenIconsOfTheSetSize) {
    TempDir dir;
    for (int i = 0; i < 10; ++i)
        WriteFile(dir / ("icon" + std::to_string(i) + ".bmp"), MakeBitmap(16, 24, Rgb{255, 255, 255}));
    const std::string tenIcons = Repeat("FFFFC0", 16 * 24 * 10);
    {
        TPatchRec record = RecordWithSets(dir, {Set(0x30000, 16, 24, 10)});
        ImportBitmapIcons(record, 0);
        // One icon is 16 * 24 = 384 pixels of six digits, or 2304 characters, and ten make 23040.
        EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To.size(), 23040u);
    }
    WriteFile(dir / "icon_large.bmp", MakeBitmap(32, 32, Rgb{0, 0, 0}));
    {
        TPatchRec record = RecordWithSets(dir, {Set(0x30000, 16, 24, 10)});
        ImportBitmapIcons(record, 0);
        // The 32 x 32 bitmap raises the number of files to eleven but adds nothing to the text.
        EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To, tenIcons);
    }
    std::filesystem::remove(dir / "icon_large.bmp");
    std::filesystem::remove(dir / "icon9.bmp");
    {
        TPatchRec record = RecordWithSets(dir, {Set(0x30000, 16, 24, 10)});
        ImportBitmapIcons(record, 0);
        // Nine bitmaps are fewer than the ten asked for, so not even an empty pack is made.
        EXPECT_TRUE(record.Data[0].Respacks.empty());
    }
}

TEST(ImportBitmapIcons, SizesOfZeroOrBelowNeverMatch) {
    TempDir dir;
    WriteFile(dir / "empty.bmp", MakeBitmap(0, 0, Rgb{}));
    WriteFile(dir / "down.bmp", MakeBitmap(2, -2, Rgb{}));
    // The first two sets ask for exactly what the two headers say, 0 x 0 and 2 x -2, so comparing
    // for equality alone would accept them.
    for (const TResmapRec& set : {Set(0, 0, 0, 1), Set(0, 2, -2, 1), Set(0, -1, 5, 1)}) {
        TPatchRec record = RecordWithSets(dir, {set});
        ImportBitmapIcons(record, 0);
        EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To, "");  // the pack exists, empty
    }
}

TEST(ImportBitmapIcons, HugeSetSizesAreNoProblem) {
    TempDir dir;
    WriteFile(dir / "a.bmp", MakeBitmap(1, 1, Rgb{}));
    // INT_MAX * INT_MAX does not fit in 32 bits, nor does INT_MAX plus a length, so int arithmetic
    // on these values would overflow. The first set asks for more bitmaps than the one present and
    // gets no pack; the second asks for one and gets a pack without icons, as the 1 x 1 bitmap
    // does not fit.
    TPatchRec record = RecordWithSets(dir,
                                      {Set(INT_MAX, INT_MAX, INT_MAX, INT_MAX), Set(INT_MIN, INT_MAX, INT_MAX, 1)});
    BitmapIconCache cache;
    CompleteResourceMaps(record, cache);
    ASSERT_EQ(record.Data[0].Respacks.size(), 1u);
    EXPECT_EQ(record.Data[0].Respacks[0].Changes.at(0).Offset, INT_MIN);
    EXPECT_EQ(record.Data[0].Respacks[0].Changes[0].To, "");
}

TEST(ImportBitmapIcons, BitmapsThatEndTooEarlyFail) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string claimsHuge = MakeBitmap(2, 2, Rgb{});
    claimsHuge[18] = claimsHuge[22] = '\x00';
    // Setting the third byte of a little-endian number gives 0x00010000. The pixel count is then
    // 2^32, which wraps to 0 in 32 bits and would make the 70-byte file look long enough.
    claimsHuge[20] = claimsHuge[24] = '\x01';  // 65536 x 65536, set below asks for it
    std::string lastRowShort = MakeBitmap(2, 2, Rgb{});
    // A row here is 6 bytes of pixels and 2 of padding. Cutting 3 bytes therefore takes one byte
    // of the last pixel, while cutting only the padding would be accepted.
    lastRowShort.resize(lastRowShort.size() - 3);
    std::string offsetBeyond = MakeBitmap(2, 2, Rgb{});
    // Byte 13 is the highest byte of the pixel offset, which turns from 54 into 0x7F000036.
    offsetBeyond[13] = '\x7F';
    const Case cases[] = {
        {"header cut short", std::string(20, 'B')},
        {"pixel rows cut short", lastRowShort},
        {"pixel offset beyond the end", offsetBeyond},
        {"header claims far more pixels", claimsHuge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir / "a.bmp", MakeBitmap(2, 2, Rgb{255, 0, 0}));
        WriteFile(dir / "b.bmp", c.bytes);
        const bool huge = std::string(c.name) == "header claims far more pixels";
        // The set has to ask for the claimed size, or the huge bitmap would be passed over as a
        // misfit before its pixels mattered. The good a.bmp does not fit then, which is why the
        // text expected at the end is empty in that case.
        TPatchRec record = RecordWithSets(dir, {Set(7, huge ? 65536 : 2, huge ? 65536 : 2, 1)});
        try {
            ImportBitmapIcons(record, 0);
            FAIL() << "no error";
        } catch (const InOutError& e) {
            // The huge case ends here too and not with the message about 16 MiB, so the file's
            // real length must be checked before the growth limit.
            EXPECT_EQ(e.Code(), kErrReadBeyondEnd);
            EXPECT_STREQ(e.what(), "Read beyond end of file");
        }
        // The pack stays, with the icons of the files before the failing one.
        ASSERT_EQ(record.Data[0].Respacks.size(), 1u);
        EXPECT_EQ(record.Data[0].Respacks[0].Changes.at(0).To, huge ? "" : Repeat("FC0000", 4));
    }
}

// A picture too large for what one patch file may grow by is refused from its header and its size,
// before any of it is read: here a sparse file with just over 16 MiB of pixels.
TEST(ImportBitmapIcons, AnIconPastTheLimitIsRefusedUnread) {
    constexpr int32_t kSide = 2365;
    // Pins kSide as the smallest square that goes over: 3 * 2365 * 2365 is 16779675 bytes and 3 *
    // 2364 * 2364 is 16765488, with the limit of 16777216 between them. If the limit changes, this
    // stops the build until kSide is adapted.
    static_assert(3 * std::size_t{kSide} * kSide > kMaxExpandedBytes &&
                  3 * std::size_t{kSide - 1} * (kSide - 1) <= kMaxExpandedBytes);
    TempDir dir;
    std::string header = MakeBitmap(1, 1, Rgb{}).substr(0, 54);
    // Width and height are patched in their two low bytes; the upper two are already 0 from the 1
    // x 1 bitmap. 2365 is 0x093D, stored as 3D 09.
    for (const std::size_t at : {18, 22}) {
        header[at] = static_cast<char>(kSide & 0xFF);
        header[at + 1] = static_cast<char>(kSide >> 8);
    }
    WriteFile(dir / "big.bmp", header);
    // The file gets its full length, with a stride of 7096 for 7095 bytes of pixels. Were it
    // shorter, the import would fail for reading beyond the end and never reach the limit.
    std::filesystem::resize_file(dir / "big.bmp", 54 + std::uintmax_t{(3 * kSide + 3) / 4 * 4} * kSide);
    TPatchRec record = RecordWithSets(dir, {Set(0, kSide, kSide, 1)});
    EXPECT_EQ(
        test::ErrorText([&] { ImportBitmapIcons(record, 0); }),
        "Bitmap '" + (dir / "big.bmp").string() + "' grows the patch past 16 MiB (its icon counts once per icon set)");
    EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To.size(), 0u);
}

// Each icon set that takes a bitmap holds a copy of its icons, so each counts them again.
TEST(CompleteResourceMaps, EveryIconSetCountsItsIcons) {
    TempDir dir;
    WriteFile(dir / "a.bmp", MakeBitmap(1, 1, Rgb{255, 0, 0}));
    TPatchRec record = RecordWithSets(dir, {Set(0x100, 1, 1, 1), Set(0x200, 1, 1, 1), Set(0x300, 1, 1, 1)});
    ExpansionBudget budget;
    // The budget counts hex digits, two per byte, so 12 digits are left, and an icon of one pixel
    // takes 6.
    budget.TakeEmbedded("x", 1, 2 * kMaxExpandedBytes - 12);  // room for two icons of one pixel
    BitmapIconCache cache;
    EXPECT_EQ(
        test::ErrorText([&] { CompleteResourceMaps(record, cache, budget); }),
        "Bitmap '" + (dir / "a.bmp").string() + "' grows the patch past 16 MiB (its icon counts once per icon set)");
    const auto& packs = record.Data[0].Respacks;
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_EQ(packs[0].Changes.at(0).To, "FC0000");
    EXPECT_EQ(packs[1].Changes.at(0).To, "FC0000");
    // The pack is added before its icons are charged to the budget, so the third set leaves an
    // empty one behind when the error is thrown.
    EXPECT_EQ(packs[2].Changes.at(0).To, "");
}

// The padding after the last stored row may be missing from the file.
TEST(ImportBitmapIcons, LastRowPaddingNotNeeded) {
    TempDir dir;
    std::string bmp = MakeBitmap(1, 2, Rgb{0, 255, 0});
    // Each row is 3 bytes of pixels and 1 of padding. The 61 bytes left are just what is needed:
    // 54 for the header, 4 for the first row and 3 for the last.
    bmp.resize(bmp.size() - 1);
    WriteFile(dir / "a.bmp", bmp);
    TPatchRec record = RecordWithSets(dir, {Set(0, 1, 2, 1)});
    ImportBitmapIcons(record, 0);
    EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To, "03F000"
                                                              "03F000");
}

TEST(CompleteResourceMaps, OnlySetsNoPackCovers) {
    TempDir dir;
    WriteFile(dir / "a.bmp", MakeBitmap(1, 1, Rgb{255, 255, 255}));
    TPatchRec record = RecordWithSets(dir, {Set(0x100, 1, 1, 1), Set(0x203, 1, 1, 1), Set(0x204, 1, 1, 1),
                                            Set(0x300, 1, 1, 1), Set(0x301, 1, 1, 1), Set(0x304, 1, 1, 1)});
    // Sets are handled in order, and packs made along the way count as cover for the sets after
    // them. Cover is measured in bytes, two hex digits each: the 8 digits at 0x200 reach 0x203,
    // and an imported pixel at 0x300 reaches 0x302.
    TDataRec& block = record.Data[0];
    block.Changes.push_back({0x100, "", "00000000", ""});  // the block's own changes do not count
    block.Respacks.emplace_back().Changes.push_back({0x200, "", "00000000", ""});  // covers 0x200..0x203
    // Later data blocks are neither covered from nor completed.
    record.Data.emplace_back().Resmaps.push_back(Set(0x500, 1, 1, 1));

    BitmapIconCache cache;
    CompleteResourceMaps(record, cache);
    const auto& packs = record.Data[0].Respacks;
    // 0x100 imported; 0x203 covered, 0x204 (the first byte after the pack) imported; 0x300 imported
    // (3 bytes), which covers 0x301; 0x304 imported.
    ASSERT_EQ(packs.size(), 5u);
    // Imported packs are appended, so index 0 is still the one the test put in.
    EXPECT_EQ(packs[1].Changes.at(0).Offset, 0x100);
    EXPECT_EQ(packs[2].Changes.at(0).Offset, 0x204);
    EXPECT_EQ(packs[3].Changes.at(0).Offset, 0x300);
    EXPECT_EQ(packs[4].Changes.at(0).Offset, 0x304);
    EXPECT_EQ(packs[4].Changes[0].To, "FFFFC0");
    EXPECT_TRUE(record.Data[1].Respacks.empty());
}

TEST(CompleteResourceMaps, TwoSetsOfOneSizeEachGetEveryBitmap) {
    TempDir dir;
    WriteFile(dir / "a.bmp", MakeBitmap(1, 1, Rgb{255, 0, 0}));
    WriteFile(dir / "b.bmp", MakeBitmap(1, 1, Rgb{0, 0, 255}));
    // The first set asks for one icon and still receives both, so the count is a minimum for the
    // folder and does not cut the text off.
    TPatchRec record = RecordWithSets(dir, {Set(0x100, 1, 1, 1), Set(0x200, 1, 1, 2)});
    BitmapIconCache cache;
    CompleteResourceMaps(record, cache);
    ASSERT_EQ(record.Data[0].Respacks.size(), 2u);
    EXPECT_EQ(record.Data[0].Respacks[0].Changes.at(0).To, "FC0000000FC0");
    EXPECT_EQ(record.Data[0].Respacks[1].Changes.at(0).To, "FC0000000FC0");
}

// Each bitmap is read once per load: what the cache decoded is used again without the file.
TEST(BitmapIconCache, DecodesEachFileOnce) {
    TempDir dir;
    const std::string path = (dir / "a.bmp").string();
    WriteFile(path, MakeBitmap(1, 1, Rgb{255, 0, 0}));
    BitmapIconCache cache;
    ASSERT_EQ(cache.SortedBitmaps(dir.Path().string()).size(), 1u);
    ASSERT_NE(cache.IconText(path, 1, 1), nullptr);
    // From here on only the cache can answer. The listing, the decoded text and the refusal of
    // another size must all work without the file.
    std::filesystem::remove(path);
    EXPECT_EQ(cache.SortedBitmaps(dir.Path().string()).size(), 1u);
    ASSERT_NE(cache.IconText(path, 1, 1), nullptr);
    EXPECT_EQ(*cache.IconText(path, 1, 1), "FC0000");
    // A null pointer means the bitmap does not have the requested size, so callers must test the
    // result before using it.
    EXPECT_EQ(cache.IconText(path, 2, 2), nullptr);
}

TEST(ImportBitmapIcons, BitmapsAreOnlyRead) {
    TempDir dir;
    const std::string bmp = MakeBitmap(2, 3, Rgb{1, 2, 3});
    WriteFile(dir / "a.bmp", bmp);
    const auto before = std::filesystem::last_write_time(dir / "a.bmp");
    TPatchRec record = RecordWithSets(dir, {Set(0, 2, 3, 1)});
    ImportBitmapIcons(record, 0);
    EXPECT_EQ(test::ReadFile(dir / "a.bmp"), bmp);
    EXPECT_EQ(std::filesystem::last_write_time(dir / "a.bmp"), before);
    // Exactly one entry in the folder shows that the import left no file of its own beside the
    // bitmap.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace tessolan
