/*
 * Checks how the options of a patch's first data block are shown, compared with the firmware and
 * written to it. A row is passed around as the shown name; the name leads to a hex value, and that
 * value is compared with Current or written at the option's offset. A name that matches none of
 * the option's names leaves its row alone. After a successful write Current is read back from the
 * file, while a failed write must leave both the file and Current as they were.
 */
#include <gtest/gtest.h>

#include "firmware/firmware_file.h"
#include "operations/operations_helpers.h"
#include "operations/patch_options.h"
#include "support/test_support.h"
#include "text/errors.h"
#include "text/texts.h"

namespace tessolan {
namespace {

using test::WriteOptions;

using test::Option;

const std::string kYes(texts::kYes);
const std::string kNo(texts::kNo);

// The fixture pairs a 64-byte file, where the byte at each offset equals the offset, with options
// that each cover one case: a plain match, a duplicate name, values in lower case and an option
// with no values.
class PatchOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_original = test::CountingBytes(64);
        test::WriteFile(Firmware(), m_original);
        // This reference is used only before the second patch is added, because growing the vector
        // may move its elements and leave the reference dangling.
        TPatchRec& patch = m_catalogue.PatchRecs.emplace_back();
        patch.Data.emplace_back().Options = {
            Option("switch", 4, {kYes, kNo}, {"0405", "0000"}, "0405"),
            Option("list", 8, {"one", "two", "two"}, {"01", "08", "09"}, "08"),
            Option("lower-case", 12, {"low", "high"}, {"aabb", "0c0d"}, "0C0D"),
            Option("no values", 16, {}, {}, ""),
        };
        // A second patch, whose options the read-back refreshes as well.
        m_catalogue.PatchRecs.emplace_back().Data.emplace_back().Options = {
            Option("other", 20, {"x"}, {"1415"}, "stale")};
    }

    std::filesystem::path Firmware() const { return m_dir / "fw.cla"; }
    const TOptionsType& OptionAt(std::size_t patch, std::size_t i) const {
        return m_catalogue.PatchRecs[patch].Data[0].Options[i];
    }

    test::TempDir m_dir;
    std::string m_original;
    Catalogue m_catalogue;
};

TEST_F(PatchOptionsTest, ShownValueIsTheFirstValueEqualToCurrentInAnyCase) {
    // Current "08" is the second value of the list, hence "two"; "0C0D" matches "0c0d", hence
    // "high"; an option without values shows an empty text.
    const std::vector<std::string> expected{kYes, "two", "high", ""};
    EXPECT_EQ(OptionsShownValues(m_catalogue, 0), expected);

    // A value written in lower case matches the upper-case bytes read from the firmware.
    m_catalogue.PatchRecs[0].Data[0].Options[2].Current = "AABB";
    // "FFFF" equals neither value of the switch, so its row shows an empty text.
    m_catalogue.PatchRecs[0].Data[0].Options[0].Current = "FFFF";
    EXPECT_EQ(OptionsShownValues(m_catalogue, 0), (std::vector<std::string>{"", "two", "low", ""}));
}

TEST_F(PatchOptionsTest, DifferWhenAShownValueIsNotWhatTheFirmwareHolds) {
    struct Case {
        const char* name;
        std::vector<std::string> shown;
        bool differs;
    };
    // Each shown name is turned into its first value and compared with Current in any letter case.
    // "two" gives 08, which the firmware holds, and not 09; "low" gives aabb against 0C0D and so
    // differs.
    const Case cases[] = {
        {"values the firmware holds", {kYes, "two", "high", ""}, false},
        {"switch turned off", {kNo, "two", "high", ""}, true},
        {"lower-case value equal to the firmware", {kYes, "two", "high", ""}, false},
        {"duplicate name compares its first value", {kYes, "two", "", ""}, false},
        {"unnamed rows are passed over", {"", "", "", "anything"}, false},
        {"lower-case value not in the firmware", {"", "", "low", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OptionsDiffer(m_catalogue, 0, c.shown), c.differs);
    }
    // With Current changed to the same bytes in upper case, the row that differed above no longer
    // does.
    m_catalogue.PatchRecs[0].Data[0].Options[2].Current = "AABB";
    EXPECT_FALSE(OptionsDiffer(m_catalogue, 0, {"", "", "low", ""}));
}

TEST_F(PatchOptionsTest, WriteWritesNamedRowsAndReadsBackEveryOption) {
    // "two" writes its first value 08 (the byte there already); "low" writes aabb.
    WriteOptions(m_catalogue, Firmware(), 0, {kNo, "two", "low", ""});

    std::string expected = m_original;
    // The explicit length is needed because a plain "\0\0" literal would end at its first zero and
    // give an empty string.
    expected.replace(4, 2, std::string("\0\0", 2));
    expected.replace(12, 2, "\xAA\xBB");
    EXPECT_EQ(test::ReadFile(Firmware()), expected);
    EXPECT_EQ(OptionAt(0, 0).Current, "0000");
    EXPECT_EQ(OptionAt(0, 1).Current, "08");
    EXPECT_EQ(OptionAt(0, 2).Current, "AABB");
    EXPECT_EQ(OptionAt(0, 3).Current, "");
    // The write was for patch 0, yet "stale" in patch 1 is replaced by the bytes at offsets 20 and
    // 21, since the read-back covers the whole catalogue.
    EXPECT_EQ(OptionAt(1, 0).Current, "1415");
    // The written lower-case value is what the firmware holds now.
    EXPECT_FALSE(OptionsDiffer(m_catalogue, 0, {kNo, "two", "low", ""}));
}

// The read-back length is that of the first value, not of the one written: "01" is one byte, so
// after AABBCC is written Current holds just "AA".
TEST_F(PatchOptionsTest, ReadBackUsesTheLengthOfTheFirstValue) {
    m_catalogue.PatchRecs[0].Data[0].Options[1] = Option("lengths", 8, {"short", "long"}, {"01", "AABBCC"}, "08");
    WriteOptions(m_catalogue, Firmware(), 0, {"", "long", "", ""});
    EXPECT_EQ(test::ReadFile(Firmware()).substr(8, 3), "\xAA\xBB\xCC");
    EXPECT_EQ(OptionAt(0, 1).Current, "AA");
}

// The bad value sits in the third row, behind a valid switch row that would change the file. The
// original contents therefore show that values are converted before the first byte is written.
// Current is not refreshed either, so "stale" stays.
TEST_F(PatchOptionsTest, MalformedValueWritesNothing) {
    m_catalogue.PatchRecs[0].Data[0].Options[2].Values[0] = "AAXY";
    try {
        WriteOptions(m_catalogue, Firmware(), 0, {kNo, "two", "low", ""});
        FAIL() << "the write should have failed";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'$XY' is not a valid integer value");
    }
    EXPECT_EQ(test::ReadFile(Firmware()), m_original);
    EXPECT_EQ(OptionAt(0, 0).Current, "0405");
    EXPECT_EQ(OptionAt(1, 0).Current, "stale");
}

// The firmware is opened exclusively, so a second open fails with a sharing violation while the
// holder has it.
TEST_F(PatchOptionsTest, FirmwareHeldElsewhereWritesNothing) {
    FirmwareFile holder = FirmwareFile::Open(Firmware());
    try {
        WriteOptions(m_catalogue, Firmware(), 0, {kNo, "", "", ""});
        FAIL() << "the write should have failed";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.Code(), kErrSharingViolation);
    }
    holder.Close();
    EXPECT_EQ(test::ReadFile(Firmware()), m_original);
}

// All rows or none: a value past the end of the file refuses the whole write before any byte, and
// a failure on the way puts back the rows written before it.
TEST_F(PatchOptionsTest, TheRowsAreWrittenAllOrNothing) {
    // The offset is just below the int32 limit and far past the 64 bytes of the file. The row
    // needs the name "on" to take part in the write at all.
    m_catalogue.PatchRecs[0].Data[0].Options[3] = Option("far", 0x7FFFFFF0, {"on"}, {"01"}, "");
    try {
        WriteOptions(m_catalogue, Firmware(), 0, {kNo, "one", "", "on"});
        FAIL() << "written";
    } catch (const TessolanError& e) {
        EXPECT_EQ(e.what(), test::Cp("Смещение 0x7FFFFFF0 лежит за концом файла прошивки (размер 64 байт): "
                                     "ничего не записано."));
    }
    EXPECT_EQ(test::ReadFile(Firmware()), m_original);
    // The size is checked as well, because a write past the end could have extended the file.
    EXPECT_EQ(test::ReadFile(Firmware()).size(), 64u);

    // Ranges are counted from zero, so n == 1 is the "one" row at offset 8, and the switch row at
    // offset 4 is the one to be put back.
    const auto failAtSecondRow = [](WriteStep step, std::size_t n) {
        if (step == WriteStep::Range && n == 1) throw InOutError(kErrDiskFull);
    };
    try {
        WriteOptions(m_catalogue, Firmware(), 0, {kNo, "one", "", ""}, failAtSecondRow);
        FAIL() << "written";
    } catch (const TessolanError& e) {
        EXPECT_STREQ(e.what(), "Disk full");
    }
    EXPECT_EQ(test::ReadFile(Firmware()), m_original);
    EXPECT_EQ(OptionAt(0, 0).Current, "0405");
    // The journal lies beside the firmware under its name plus "-journal". It must be gone after
    // the rollback, or the next opening would find something to recover.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "fw.cla-journal"));
}

// A patch without a data block has no options: nothing shown, nothing differs, nothing written.
TEST_F(PatchOptionsTest, APatchWithoutADataBlockHasNoOptions) {
    // The new patch has index 2, after the two from the fixture. The calls below still pass one
    // shown row, which has no option to go with and must be ignored.
    m_catalogue.PatchRecs.emplace_back();
    EXPECT_TRUE(FirstBlockOptions(m_catalogue.PatchRecs[2]).empty());
    EXPECT_TRUE(OptionsShownValues(m_catalogue, 2).empty());
    EXPECT_FALSE(OptionsDiffer(m_catalogue, 2, {kYes}));
    WriteOptions(m_catalogue, Firmware(), 2, {kYes});
    EXPECT_EQ(test::ReadFile(Firmware()), m_original);
}

// The colour comes from the shown text alone, without Current or Pending: the "no" text gives the
// Pending background even though nothing is marked, and other texts, the empty one included, give
// Normal.
TEST(OptionRowColor, FollowsTheShownValueOnly) {
    EXPECT_EQ(OptionRowColor(std::string(texts::kYes)), OptionRowBackground::Installed);
    EXPECT_EQ(OptionRowColor(std::string(texts::kNo)), OptionRowBackground::Pending);
    EXPECT_EQ(OptionRowColor("one"), OptionRowBackground::Normal);
    EXPECT_EQ(OptionRowColor(""), OptionRowBackground::Normal);
}

}  // namespace
}  // namespace tessolan
