// Icon bitmaps in folders whose names lie outside ASCII, as Russian patch collections have them,
// named with either separator on Windows.
#include "patchdef/bitmap_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bitmap_helpers.h"
#include "support/test_support.h"
#include "text/path_text.h"

namespace tessolan {
namespace {

using test::MakeBitmap;
using test::Rgb;
using test::TempDir;
using test::WriteFile;

// The expected bytes are written as escapes, so the check does not hang on the encoding the source
// file is read in. PathText has to give UTF-8, where U+0427 becomes D0 A7, and PathFromText has to
// lead back to an equal path.
TEST(PathText, RoundTripsNamesOutsideAscii) {
    const std::filesystem::path name(u8"\u0427\u0430\u0441\u044B/\u0401\u0436.bmp");  // "Часы/Ёж.bmp"
    EXPECT_EQ(PathText(name), "\xD0\xA7\xD0\xB0\xD1\x81\xD1\x8B/\xD0\x81\xD0\xB6.bmp");
    EXPECT_EQ(PathFromText(PathText(name)), name);
}

TEST(ImportBitmapIcons, FolderNamedOutsideAscii) {
    TempDir dir;
    const auto folder = dir.Path() / std::filesystem::path(u8"\u0427\u0430\u0441\u044B");  // "Часы"
    WriteFile(folder / std::filesystem::path(u8"\u0401\u0436.bmp"), MakeBitmap(1, 1, Rgb{0, 0, 4}));
    TPatchRec record;
    // Bitmaps are looked for in the folder of this name, so the Cyrillic folder has to survive the
    // conversion to text; patch.smp itself is not written.
    record.FileName = PathText(folder / "patch.smp");
    TResmapRec& set = record.Data.emplace_back().Resmaps.emplace_back();
    set.Width = 1;
    set.Height = 1;
    set.Count = 1;
    ImportBitmapIcons(record, 0);
    ASSERT_EQ(record.Data[0].Respacks.size(), 1u);
    // Blue 4 loses its two low bits and becomes 1, which sits above six unused bits: 1 << 6 is
    // 0x40.
    EXPECT_EQ(record.Data[0].Respacks[0].Changes.at(0).To, "000040");

    const auto listed = ListBitmapFiles(PathText(folder));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(PathFromText(listed[0])));
}

// Names compare as the letters they are, whatever their case: "а_small" before "Б_cap".
TEST(ImportBitmapIcons, CyrillicNamesInLetterOrder) {
    TempDir dir;
    WriteFile(dir.Path() / std::filesystem::path(u8"\u0411_cap.bmp"), MakeBitmap(1, 1, Rgb{0, 0, 255}));    // "Б_cap"
    WriteFile(dir.Path() / std::filesystem::path(u8"\u0430_small.bmp"), MakeBitmap(1, 1, Rgb{255, 0, 0}));  // "а_small"
    WriteFile(dir.Path() / std::filesystem::path(u8"\u0451.bmp"), MakeBitmap(1, 1, Rgb{0, 255, 0}));        // "ё"
    TPatchRec record;
    record.FileName = PathText(dir / "patch.smp");
    TResmapRec& set = record.Data.emplace_back().Resmaps.emplace_back();
    set.Width = 1;
    set.Height = 1;
    set.Count = 3;
    ImportBitmapIcons(record, 0);
    // Green, red, blue stand for "ё", "а_small", "Б_cap". That is the order of the capital letters
    // by code point, U+0401, U+0410, U+0411; ordered by small letters, "ё" (U+0451) would come
    // last.
    EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To, "03F000"
                                                              "FC0000"
                                                              "000FC0");
}

#ifdef _WIN32
TEST(ListBitmapFiles, EitherSeparatorOnWindows) {
    TempDir dir;
    WriteFile(dir / "sub" / "a.bmp", "x");
    const std::string base = PathText(dir.Path());
    // A folder without a trailing separator gets a backslash, while one that ends in a separator
    // is kept as the caller wrote it, so the second result has forward slashes throughout.
    EXPECT_EQ(ListBitmapFiles(base + "\\sub"), std::vector<std::string>{base + "\\sub\\a.bmp"});
    EXPECT_EQ(ListBitmapFiles(base + "/sub/"), std::vector<std::string>{base + "/sub/a.bmp"});
    EXPECT_EQ(FolderPart(base + "/sub\\patch.smp"), base + "/sub\\");
    EXPECT_EQ(FolderPart(base + "\\sub/patch.smp"), base + "\\sub/");
}
#endif

}  // namespace
}  // namespace tessolan
