/*
 * Tests how planned byte changes are judged against the bytes present: the status of a single
 * change, the state and counts of a whole patch, and the installed patches that stand in a
 * change's way. Change and Patch build the records in memory. The tests of whole patches take the
 * present bytes from the Current texts through RecordedBytes, and the last test reads them from a
 * temporary file through FirmwareBytes instead.
 */
#include <gtest/gtest.h>

#include "analysis/change_check.h"
#include "firmware/firmware_file.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

// The byte texts are hex, two digits to a byte, while the offset counts bytes. What is given as
// current is what RecordedBytes reports as present.
TChangeRec Change(int32_t offset, std::string from, std::string to, std::string current) {
    TChangeRec change;
    change.Offset = offset;
    change.From = std::move(from);
    change.To = std::move(to);
    change.Current = std::move(current);
    return change;
}

// All changes go into a single data block without resource packs; a test that needs more appends
// to Data or Respacks. An empty list still makes one block. The installed flag is set apart from
// the bytes, so a test can make the two disagree.
TPatchRec Patch(std::vector<TChangeRec> changes, bool installed = false) {
    TPatchRec patch;
    patch.Data.emplace_back().Changes = std::move(changes);
    patch.Installed = installed;
    return patch;
}

// Letter case does not matter, and To wins when To and From both fit. Length does matter: the
// three digits of "030" are no whole number of bytes and do not match "03", and From "010203" does
// not match a present "0102" although it begins the same.
TEST(ChangeStatusTest, PresentBytesAgainstToAndFrom) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* present;
        ChangeStatus status;
    } const cases[] = {
        {"To present", "0102", "0304", "0304", ChangeStatus::Patched},
        {"To in lower case", "0102", "abcd", "ABCD", ChangeStatus::Patched},
        {"From present", "0102", "0304", "0102", ChangeStatus::Original},
        {"From in lower case", "abcd", "0304", "ABCD", ChangeStatus::Original},
        {"neither", "0102", "0304", "0504", ChangeStatus::Other},
        {"To equal to From counts as patched", "0102", "0102", "0102", ChangeStatus::Patched},
        {"odd To is never patched", "01", "030", "03", ChangeStatus::Other},
        {"From longer than To never matches", "010203", "0304", "0102", ChangeStatus::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Current stays empty because the present text is handed over directly.
        EXPECT_EQ(StatusOf(Change(0, c.from, c.to, ""), c.present), c.status);
    }
}

// The counts cover the first data block and its packs, while the state also looks at later blocks.
// A patch can therefore count 1 of 1 and still be partial, and one without changes is installed
// with 0 of 0.
TEST(PatchStateTest, InstalledNotInstalledAndPartialWithKOfN) {
    struct Case {
        const char* name;
        TPatchRec patch;
        PatchState state;
        int32_t patched;
        int32_t changes;
    };
    // The block's own change is there but its pack's is not, as offset 8 still holds 00: one of
    // two, so partial.
    TPatchRec withPack = Patch({Change(0, "00", "11", "11")});
    withPack.Data[0].Respacks.emplace_back().Changes.push_back(Change(8, "00", "22", "00"));
    TPatchRec laterBlock = Patch({Change(0, "00", "11", "11")});
    laterBlock.Data.emplace_back().Changes.push_back(Change(8, "00", "22", "00"));
    // The later block's first change is missing; those after it, its own and its pack's, are there.
    TPatchRec laterBlockPartly = Patch({Change(0, "00", "11", "11")});
    // The reference stays valid because no further block is added to Data while it is in use.
    TDataRec& later = laterBlockPartly.Data.emplace_back();
    later.Changes = {Change(8, "00", "22", "00"), Change(12, "00", "33", "33")};
    later.Respacks.emplace_back().Changes.push_back(Change(16, "00", "44", "44"));
    const Case cases[] = {
        {"every change patched", Patch({Change(0, "00", "11", "11"), Change(4, "00", "22", "22")}),
         PatchState::Installed, 2, 2},
        {"nothing patched", Patch({Change(0, "00", "11", "00"), Change(4, "00", "22", "33")}), PatchState::NotInstalled,
         0, 2},
        {"one of two patched", Patch({Change(0, "00", "11", "11"), Change(4, "00", "22", "00")}), PatchState::Partial,
         1, 2},
        {"a patched change that writes its own From is no sign of a partial install",
         Patch({Change(0, "00", "00", "00"), Change(4, "00", "22", "00")}), PatchState::NotInstalled, 1, 2},
        {"resource-pack changes count among the N", withPack, PatchState::Partial, 1, 2},
        {"a later data block keeps the patch from installed but is not counted", laterBlock, PatchState::Partial, 1, 1},
        {"a later data block only partly present", laterBlockPartly, PatchState::Partial, 1, 1},
        {"no changes at all", Patch({}), PatchState::Installed, 0, 0},
    };
    RecordedBytes present;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PatchSummary summary = SummarizePatch(c.patch, present);
        EXPECT_EQ(summary.State, c.state);
        EXPECT_EQ(summary.Patched, c.patched);
        EXPECT_EQ(summary.Changes, c.changes);
        // Checking the patch as the only one in a list must give the same state and patched count
        // as summarising it.
        const PatchCheck check = CheckPatch({c.patch}, 0, present, InstalledWrites({c.patch}));
        EXPECT_EQ(check.Summary.State, c.state);
        EXPECT_EQ(check.Summary.Patched, c.patched);
    }
}

// The installed patches whose bytes stand where a change of another patch expected its own.
TEST(InTheWayTest, InstalledPatchesWhoseToBytesAreWhatIsThere) {
    // The first change of patch 0 covers bytes 0x10 and 0x11, which hold AAAA, neither its From
    // nor its To. Patch 1 writes both bytes and patch 4 the second, so both are in the way. Patch
    // 3 covers them too, but its BB is not what stands there. Patch 5 ends at 0x0F and patch 6
    // starts at 0x12, so neither touches them.
    const std::vector<TPatchRec> patches{
        Patch({Change(0x10, "0001", "FFFF", "AAAA"), Change(0x20, "00", "FF", "00")}),  // 0: checked
        Patch({Change(0x10, "0001", "aaaa", "AAAA")}, true),                            // 1: in the way
        Patch({Change(0x10, "0001", "AAAA", "AAAA")}, false),                           // 2: not installed
        Patch({Change(0x0F, "000000", "BBBBBB", "BBAAAA")}, true),                      // 3: other bytes
        Patch({Change(0x11, "01", "AA", "AA"), Change(0x40, "00", "01", "01")}, true),  // 4: one byte of it
        Patch({Change(0x0E, "0000", "CCCC", "CCCC")}, true),                            // 5: only next to it
        Patch({Change(0x12, "00", "AA", "AA")}, true),                                  // 6: the byte after it
    };
    RecordedBytes present;
    const PatchCheck check = CheckPatch(patches, 0, present, InstalledWrites(patches));
    // Stops the test on a wrong count, since the lines below index both items.
    ASSERT_EQ(check.Items.size(), 2u);
    EXPECT_EQ(check.Items[0].Status, ChangeStatus::Other);
    EXPECT_EQ(check.Items[0].Present, "AAAA");
    EXPECT_EQ(check.Items[0].InTheWay, (std::vector<int32_t>{1, 4}));
    // Offset 0x20 still holds the expected 00, so nothing can be in the way of this change.
    EXPECT_EQ(check.Items[1].Status, ChangeStatus::Original);
    EXPECT_TRUE(check.Items[1].InTheWay.empty());

    // A patch is never in its own way.
    const PatchCheck own = CheckPatch(patches, 1, present, InstalledWrites(patches));
    // To is "aaaa" and AAAA is present, so the change is patched. Patch 4 also has its AA at 0x11,
    // yet the list stays empty.
    EXPECT_EQ(own.Items[0].Status, ChangeStatus::Patched);
    EXPECT_TRUE(own.Items[0].InTheWay.empty());
}

// The same answers from the firmware file itself as from the Current texts a build reads.
TEST(FirmwareBytesTest, ReadsWhatTheFileHoldsNow) {
    // Declared before the firmware, so the file object is destroyed before the directory object.
    test::TempDir dir;
    // The length is given because the content begins with a zero byte, where the literal would
    // otherwise end and leave an empty file.
    test::WriteFile(dir / "fw.cla", std::string("\x00\x01\x02\x03\xAB\xCD", 6));
    FirmwareFile firmware = FirmwareFile::Open(dir / "fw.cla");
    FirmwareBytes present(firmware);
    // Current is empty in both changes, so the present texts can only come from the file: 0001 at
    // offset 0 equals the first From, and ABCD at offset 4 equals the second To apart from case.
    // One of two patched makes the patch partial.
    const TPatchRec patch = Patch({Change(0, "0001", "FFFF", ""), Change(4, "0000", "abcd", "")});
    const PatchCheck check = CheckPatch({patch}, 0, present, InstalledWrites({patch}));
    ASSERT_EQ(check.Items.size(), 2u);
    EXPECT_EQ(check.Items[0].Present, "0001");
    EXPECT_EQ(check.Items[0].Status, ChangeStatus::Original);
    EXPECT_EQ(check.Items[1].Present, "ABCD");
    EXPECT_EQ(check.Items[1].Status, ChangeStatus::Patched);
    EXPECT_EQ(check.Summary.State, PatchState::Partial);

    // Past the end the source fails as the build does.
    const TPatchRec far = Patch({Change(5, "00", "0000", "")});
    EXPECT_THROW(SummarizePatch(far, present), InOutError);
}

}  // namespace
}  // namespace tessolan
