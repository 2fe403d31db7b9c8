/*
 * Loads whole patches, from files and from text in memory, and checks the record they fill. The
 * text is split into lines that fill the record as they are read; after the last line the icon
 * sets of the first block are completed from bitmaps in the patch's folder. Because the record is
 * filled step by step, a failure leaves behind what was read before it, and many tests look at the
 * record after an exception. Others fix what happens before the first line is read, when a file is
 * missing or cannot be opened. The expansion cases bound how far embedded blocks and icons may
 * grow the record.
 */
#include "patchdef/patch_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bitmap_helpers.h"
#include "patchdef/expansion_budget.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::Cp;
using test::TempDir;
using test::WriteFile;

const std::filesystem::path kIllustrative = std::filesystem::path(TESSOLAN_TEST_DATA) /
                                            "patchdef/illustrative/big_clock.smp";

// Shared by the test that reads the sample in place and the one that reads a copy beside bitmaps.
// A failed ASSERT here returns from this helper only, so the calling test carries on.
void ExpectIllustrativeRecord(const TPatchRec& r) {
    EXPECT_EQ(r.Title, "Big clock");
    EXPECT_EQ(r.Id, "clock");
    EXPECT_EQ(r.Group, "Display");
    EXPECT_EQ(r.Version, "1.2");
    EXPECT_EQ(r.Description, "Clock in large digits");
    EXPECT_FALSE(r.Installed);
    EXPECT_FALSE(r.Pending);
    // The sizes are asserted before indexing, since operator[] on a vector that is too short would
    // be undefined behaviour.
    ASSERT_EQ(r.Authors.size(), 1u);
    EXPECT_EQ(r.Authors[0].Nickname, "nick1");
    EXPECT_EQ(r.Authors[0].Status, "tester");
    ASSERT_EQ(r.Data.size(), 1u);
    const TDataRec& d = r.Data[0];
    EXPECT_EQ(d.Firmware, "FW10");
    ASSERT_EQ(d.Changes.size(), 1u);
    EXPECT_EQ(d.Changes[0].Offset, 0x1A2B0);
    EXPECT_EQ(d.Changes[0].From, "0000");
    EXPECT_EQ(d.Changes[0].To, "FFFF");
    // At least one pack rather than exactly one: with bitmaps in the folder a generated pack
    // follows the one written in the file.
    ASSERT_GE(d.Respacks.size(), 1u);
    EXPECT_EQ(d.Respacks[0].Title, "Digits");
    ASSERT_EQ(d.Respacks[0].Changes.size(), 1u);
    EXPECT_EQ(d.Respacks[0].Changes[0].Offset, 0x20000);
    EXPECT_EQ(d.Respacks[0].Changes[0].From, "0011223344");
    EXPECT_EQ(d.Respacks[0].Changes[0].To, "5566778899");
    ASSERT_EQ(d.Resmaps.size(), 1u);
    EXPECT_EQ(d.Resmaps[0].Offset, 0x30000);
    EXPECT_EQ(d.Resmaps[0].Title, "Clock digits");
    EXPECT_EQ(d.Resmaps[0].Width, 16);
    EXPECT_EQ(d.Resmaps[0].Height, 24);
    EXPECT_EQ(d.Resmaps[0].Count, 10);
    EXPECT_EQ(d.Resmaps[0].Bpp, 16);
    ASSERT_EQ(d.Options.size(), 2u);
    EXPECT_EQ(d.Options[0].Title, "Seconds");
    EXPECT_EQ(d.Options[0].Offset, 0x1A300);
    EXPECT_EQ(d.Options[0].Names, (std::vector<std::string>{Cp("Да"), Cp("Нет")}));
    EXPECT_EQ(d.Options[0].Values, (std::vector<std::string>{"01", "00"}));
    EXPECT_EQ(d.Options[1].Title, "Size");
    EXPECT_EQ(d.Options[1].Offset, 0x1A304);
    EXPECT_EQ(d.Options[1].ValueType, "int32");
    EXPECT_EQ(d.Options[1].Names, (std::vector<std::string>{"Small", "Large"}));
    EXPECT_EQ(d.Options[1].Values, (std::vector<std::string>{"00000001", "00000002"}));
}

TEST(LoadPatchFile, IllustrativeFile) {
    TPatchRec record;
    LoadPatchFile(kIllustrative, record);
    // The record keeps the path it was loaded from; the folder of that path is where bitmaps are
    // looked for.
    EXPECT_EQ(record.FileName, kIllustrative.string());
    ExpectIllustrativeRecord(record);
    // The folder holds no bitmaps: fewer than the set's 10, so nothing is generated.
    EXPECT_EQ(record.Data.at(0).Respacks.size(), 1u);
}

TEST(LoadPatchFile, IllustrativeFileWithBitmapsGetsGeneratedPack) {
    TempDir dir;
    // The sample is copied because the bitmaps must lie in the same folder as the patch file.
    WriteFile(dir / "big_clock.smp", test::ReadFile(kIllustrative));
    // Ten bitmaps match the set's count of 10, and their 16 by 24 pixels match its width and
    // height.
    for (int i = 0; i < 10; ++i)
        WriteFile(dir / ("digit" + std::to_string(i) + ".bmp"), test::MakeBitmap(16, 24, test::Rgb{0, 0, 255}));
    TPatchRec record;
    LoadPatchFile(dir / "big_clock.smp", record);
    ExpectIllustrativeRecord(record);
    ASSERT_EQ(record.Data.at(0).Respacks.size(), 2u);
    // The generated pack comes after the one from the file, has no title and holds a single change
    // at the icon set's own offset.
    const TRespackRec& generated = record.Data[0].Respacks[1];
    EXPECT_EQ(generated.Title, "");
    ASSERT_EQ(generated.Changes.size(), 1u);
    EXPECT_EQ(generated.Changes[0].Offset, 0x30000);
    // One icon has 16 * 24 = 384 pixels of three bytes, which makes 1152 bytes or 2304 hex digits;
    // ten icons give 23040.
    EXPECT_EQ(generated.Changes[0].To.size(), 23040u);
    // Two pixels of six digits each. The full third colour component, 255, comes out as 000FC0, so
    // six bits of it are kept.
    EXPECT_EQ(generated.Changes[0].To.substr(0, 12), "000FC0000FC0");
}

TEST(LoadPatchFile, MissingFileLeavesRecordAlone) {
    TempDir dir;
    TPatchRec record;
    record.Title = "kept";
    // Loading a file clears this flag, so finding it still set proves that the record was not
    // reset.
    record.Installed = true;
    LoadPatchFile(dir / "none.smp", record);
    EXPECT_EQ(record.Title, "kept");
    EXPECT_TRUE(record.Installed);
    // Even the file name is written only once there is a file to read.
    EXPECT_EQ(record.FileName, "");
}

// Unlike a missing file, a folder is an error. It is raised before the record is reset, so the old
// title survives.
TEST(LoadPatchFile, FolderNameFailsWithoutTouchingRecord) {
    TempDir dir;
    TPatchRec record;
    record.Title = "kept";
    EXPECT_THROW(LoadPatchFile(dir.Path(), record), InOutError);
    EXPECT_EQ(record.Title, "kept");
}

// A FIFO named like a patch file or a bitmap would block a plain open forever; it is a file that
// cannot be read, and loading ends with that failure.
TEST(LoadPatchFile, SpecialFilesFailAtOnce) {
    TempDir dir;
    if (!test::MakeFifo(dir / "fifo.smp")) GTEST_SKIP() << "no FIFOs here";
    TPatchRec record;
    record.Title = "kept";
    try {
        LoadPatchFile(dir / "fifo.smp", record);
        // ADD_FAILURE lets the test go on to the check of the record, where FAIL would leave it.
        ADD_FAILURE() << "loaded";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.Code(), kErrAccessDenied);
    }
    EXPECT_EQ(record.Title, "kept");

    // Here the patch itself is readable and the FIFO is the bitmap next to it. The icon set names
    // no count, which completion raises to 1, so one bitmap is needed and a.bmp has to be opened.
    ASSERT_TRUE(test::MakeFifo(dir / "icons" / "a.bmp"));
    WriteFile(dir / "icons" / "p.smp", "<info title=\"T\">\n<patchdata firmware=\"F\">\n<resmap>\n"
                                       "<img offset=\"1\" width=\"1\" height=\"1\"/>\n");
    try {
        LoadPatchFile(dir / "icons" / "p.smp", record);
        ADD_FAILURE() << "loaded";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.Code(), kErrAccessDenied);
    }
    // The bitmap is opened only after the lines have been read, so the old title has already given
    // way to the one in the file.
    EXPECT_EQ(record.Title, "T");
}

#ifndef _WIN32  // symbolic links: mingw's library cannot make them, and Windows needs extra rights for them
// A check for special files has to look at what the link leads to; judging the link itself would
// refuse this file.
TEST(LoadPatchFile, ALinkToAPatchFileIsRead) {
    TempDir dir;
    WriteFile(dir / "real" / "p.smp", "<info title=\"linked\">");
    std::filesystem::create_symlink(dir / "real" / "p.smp", dir / "link.smp");
    TPatchRec record;
    LoadPatchFile(dir / "link.smp", record);
    EXPECT_EQ(record.Title, "linked");
}
#endif

TEST(LoadPatchFile, ResetsRecordAndSplitsEveryLineBreak) {
    TempDir dir;
    // The breaks are CR LF, a lone CR, and two LF with an empty line between them. The filler x
    // y="" takes the place of the first attribute, so that id and group arrive as bare keys
    // instead of "x id" and "x group".
    WriteFile(dir / "p.smp",
              "<info title=\"A\">\r\n<x y=\"\" id=\"B\">\r<x y=\"\" group=\"C\">\n\n<description short=\"D\"/>");
    TPatchRec record;
    // The flags and the author are set beforehand so that the reset has something to clear.
    record.Installed = record.Pending = true;
    record.Authors.emplace_back();
    LoadPatchFile(dir / "p.smp", record);
    EXPECT_EQ(record.Title, "A");
    EXPECT_EQ(record.Id, "B");
    EXPECT_EQ(record.Group, "C");
    EXPECT_EQ(record.Description, "D");
    EXPECT_FALSE(record.Installed || record.Pending);
    EXPECT_TRUE(record.Authors.empty());

    // A line break inside an element ends it: the attributes on the next line are passed over.
    WriteFile(dir / "q.smp", "<info title=\"A\"\r\n id=\"B\">\r\n<info title=\"C\" id=\"D\">");
    LoadPatchFile(dir / "q.smp", record);
    EXPECT_EQ(record.Title, "C");
    EXPECT_EQ(record.Id, "D");
}

TEST(LoadPatchFile, ConversionErrorKeepsWhatWasRead) {
    TempDir dir;
    // The change is appended before its offset is converted. The error then stops the line before
    // from is read, so the change stays with offset 0 and an empty From, and the description line
    // is not reached.
    WriteFile(dir / "p.smp", "<info title=\"T\">\n<patchdata firmware=\"F\">\n<nord offset=\"12ab\" from=\"AA\"/>\n"
                             "<description short=\"never\"/>\n");
    TPatchRec record;
    try {
        LoadPatchFile(dir / "p.smp", record);
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'12ab' is not a valid integer value");
    }
    EXPECT_EQ(record.Title, "T");
    ASSERT_EQ(record.Data.at(0).Changes.size(), 1u);
    EXPECT_EQ(record.Data[0].Changes[0].Offset, 0);
    EXPECT_EQ(record.Data[0].Changes[0].From, "");
    EXPECT_EQ(record.Description, "");
}

TEST(LoadPatchFile, OnlyFirstBlockCompleted) {
    TempDir dir;
    // One red pixel, stored as FC0000 in the generated pack.
    WriteFile(dir / "a.bmp", test::MakeBitmap(1, 1, test::Rgb{255, 0, 0}));
    // Both blocks have an icon set without a count. B comes first in the text, so it is completed
    // although A sorts before it: position decides, not the firmware name.
    WriteFile(dir / "p.smp", "<patchdata firmware=\"B\">\n<resmap>\n<img offset=\"1\" width=\"1\" height=\"1\"/>\n"
                             "</resmap>\n</patchdata>\n<patchdata firmware=\"A\">\n<resmap>\n"
                             "<img offset=\"2\" width=\"1\" height=\"1\"/>\n");
    TPatchRec record;
    LoadPatchFile(dir / "p.smp", record);
    ASSERT_EQ(record.Data.size(), 2u);
    EXPECT_EQ(record.Data[0].Resmaps.at(0).Count, 1);
    EXPECT_EQ(record.Data[0].Respacks.at(0).Changes.at(0).To, "FC0000");
    // Completion raises a count of 0 to 1, so a remaining 0 shows that the second block was passed
    // over.
    EXPECT_EQ(record.Data[1].Resmaps.at(0).Count, 0);
    EXPECT_TRUE(record.Data[1].Respacks.empty());
}

// For a caller that drops the blocks of other versions: only their From and To texts are left out.
TEST(LoadPatchText, OnlyVersionLeavesOutTheTextsOfOtherBlocks) {
    const std::string text =
        "<info title=\"T\">\n<patchdata firmware=\"B\">\n<changes>\n"
        "<nord offset=\"1\" from=\"0011223344556677889900AABB\" to=\"embedded:x\"/>\n</changes>\n"
        "<options>\n<check title=\"C\" offset=\"2\" on=\"01\" off=\"00\"/>\n</options>\n</patchdata>\n"
        "<patchdata firmware=\"A\">\n<changes>\n<nord offset=\"3\" from=\"aa\" to=\"embedded:x\"/>\n</changes>\n"
        "</patchdata>\n<embedded>\n<block id=\"x\" data=\"0123456789ABCDEF0123456789\"/>\n</embedded>\n";
    TPatchRec whole;
    LoadPatchText(text, "p.smp", whole);
    // Without the version argument the texts of all blocks are kept, so the first record serves as
    // the reference for the filtered one.
    TPatchRec filtered;
    const std::string version = "A";
    LoadPatchText(text, "p.smp", filtered, &version);
    // The comparison covers the whole record: offsets, options and the block itself must still be
    // there for the other firmware, with just these two texts emptied.
    TPatchRec expected = whole;
    expected.Data[0].Changes[0].From = "";
    expected.Data[0].Changes[0].To = "";
    EXPECT_TRUE(filtered == expected);
    // The reference in the kept block is still replaced by the embedded data, which comes later in
    // the text.
    EXPECT_EQ(filtered.Data[1].Changes[0].To, "0123456789ABCDEF0123456789");

    // The failures stay: a number that does not convert in a block left out still fails.
    TPatchRec failed;
    EXPECT_THROW(LoadPatchText(text + "<patchdata firmware=\"B\">\n<nord offset=\"1x\"/>\n", "p.smp", failed, &version),
                 ConversionError);
}

// Embedded blocks count once per reference and bitmap icons once per icon set, over the whole file;
// past 16 MiB the file is refused before the block is given out or the bitmap decoded.
TEST(LoadPatchText, ExpansionPastTheLimitIsRefused) {
    static_assert(kMaxExpandedBytes == std::size_t{16} << 20, "the cases are made for 16 MiB");
    constexpr std::size_t kMiB = std::size_t{2} << 20;  // the digits of 1 MiB
    // Builds one patchdata block with the given number of changes, each referring to the same
    // embedded block in its From text.
    const auto refs = [](const char* firmware, const char* id, int count) {
        std::string text = "<patchdata firmware=\"" + std::string(firmware) + "\">\n<changes>\n";
        for (int i = 0; i < count; ++i)
            text += "<nord offset=\"" + std::to_string(i) + "\" from=\"embedded:" + id + "\"/>\n";
        return text + "</changes>\n</patchdata>\n";
    };
    // Builds an embedded section with one block of the given number of hex digits. It has to
    // follow the references in the text, as a block replaces just those read before it.
    const auto block = [](const char* id, std::size_t digits) {
        return "<embedded>\n<block id=\"" + std::string(id) + "\" data=\"" + std::string(digits, 'A') +
               "\"/>\n</embedded>\n";
    };
    // One icon of one pixel, which adds three bytes to the total.
    const std::string iconSet =
        "<patchdata firmware=\"A\">\n<resmap>\n<img offset=\"0x100\" width=\"1\" height=\"1\"/>\n"
        "</resmap>\n</patchdata>\n";
    const std::string perReference = "' grows the patch past 16 MiB (its bytes count once per reference)";
    // What the record holds in the change that refers to the block, or in the icon set's pack.
    const auto from = [](std::size_t data, std::string text) {
        return [=](const TPatchRec& r) {
            const HexText& held = r.Data.at(data).Changes.at(0).From;
            EXPECT_TRUE(held == text) << held.substr(0, 32) << "… of " << held.size();  // not megabytes of it
        };
    };
    const auto icons = [](std::string text) {
        return [=](const TPatchRec& r) { EXPECT_EQ(r.Data.at(0).Respacks.at(0).Changes.at(0).To, text); };
    };
    // When onlyA is set, the load gets version A and leaves out the texts of other blocks. The
    // check runs for failing loads too and shows what the record holds at the moment of refusal.
    struct Case {
        const char* name;
        std::string text;
        bool onlyA;
        std::string error;
        std::function<void(const TPatchRec&)> check;
    };
    // Sixteen references to 1 MiB reach the limit exactly and pass; the seventeenth is refused
    // while the changes still hold the reference text. With 8 and 9 references the sum is also 17,
    // even though B's texts are left out. For the icon, kMiB - 6 digits are three bytes short of 1
    // MiB, which the pixel fills; kMiB - 4 digits leave two bytes, one too few.
    const Case cases[] = {
        {"sixteen references to 1 MiB", refs("A", "big", 16) + block("big", kMiB), false, "no error",
         from(0, std::string(kMiB, 'A'))},
        {"seventeen", refs("A", "big", 17) + block("big", kMiB), false, "Embedded block 'big" + perReference,
         from(0, "embedded:big")},
        {"references for another firmware count too", refs("A", "big", 8) + refs("B", "big", 9) + block("big", kMiB),
         true, "Embedded block 'big" + perReference, from(0, "embedded:big")},
        {"blocks add up", refs("A", "big", 16) + refs("A", "tiny", 1) + block("big", kMiB) + block("tiny", 2), false,
         "Embedded block 'tiny" + perReference, from(1, "embedded:tiny")},
        // 15 MiB, then 1 MiB less the three bytes of the one-pixel icon, or less two.
        {"an icon fills the limit",
         iconSet + refs("A", "big", 15) + refs("A", "rest", 1) + block("big", kMiB) + block("rest", kMiB - 6), false,
         "no error", icons("FC0000")},
        {"an icon past the limit",
         iconSet + refs("A", "big", 15) + refs("A", "rest", 1) + block("big", kMiB) + block("rest", kMiB - 4), false,
         "Bitmap '@' grows the patch past 16 MiB (its icon counts once per icon set)", icons("")},
    };
    TempDir dir;
    // Only the cases with an icon set make use of this bitmap.
    WriteFile(dir / "a.bmp", test::MakeBitmap(1, 1, test::Rgb{255, 0, 0}));
    const std::string version = "A";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPatchRec record;
        const std::string error = test::ErrorText(
            [&] { LoadPatchText(c.text, (dir / "p.smp").string(), record, c.onlyA ? &version : nullptr); });
        // The temporary folder is known only at run time, so the table writes @ where the message
        // has the full path of the bitmap.
        std::string expected = c.error;
        if (const auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, (dir / "a.bmp").string());
        EXPECT_EQ(error, expected);
        c.check(record);
    }
}

TEST(LoadPatchFile, BitmapFailureEndsLoading) {
    TempDir dir;
    // Five bytes of text are no bitmap, so decoding fails once the lines have been read.
    WriteFile(dir / "a.bmp", "short");
    WriteFile(
        dir / "p.smp",
        "<info title=\"T\">\n<patchdata firmware=\"F\">\n<resmap>\n<img offset=\"1\" width=\"1\" height=\"1\"/>\n");
    TPatchRec record;
    EXPECT_THROW(LoadPatchFile(dir / "p.smp", record), InOutError);
    EXPECT_EQ(record.Title, "T");
    // The pack is appended before the bitmap is read, so it remains in the record after the
    // failure.
    EXPECT_EQ(record.Data.at(0).Respacks.size(), 1u);
}

}  // namespace
}  // namespace tessolan
