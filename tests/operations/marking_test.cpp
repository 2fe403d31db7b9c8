/*
 * Checks how ticks in a list of rows become Pending marks on catalogue patches, and how those
 * marks combine with Installed to give labels and colours. Pending asks for the opposite of the
 * installed state, so the same mark means applying one patch and removing another. The marking
 * functions change the catalogue in place and return whether something is left to do, but they
 * differ in scope: one looks at the listed rows, the other at the whole catalogue.
 */
#include <gtest/gtest.h>

#include "operations/marking.h"
#include "support/test_support.h"
#include "text/texts.h"

namespace tessolan {
namespace {

// The tests rely on Pending starting out false, so a mark is present only where a test sets it or
// a marking call does.
Catalogue ThreePatches(bool installed0, bool installed1, bool installed2) {
    Catalogue catalogue;
    catalogue.PatchRecs.resize(3);
    catalogue.PatchRecs[0].Installed = installed0;
    catalogue.PatchRecs[1].Installed = installed1;
    catalogue.PatchRecs[2].Installed = installed2;
    return catalogue;
}

// A row is pending when its tick differs from Installed. Row 0 is ticked but not installed, so it
// gets marked; row 1 is ticked and installed, so there is nothing to do.
TEST(MarkFromChecks, PendingFollowsCheckAgainstInstalled) {
    Catalogue catalogue = ThreePatches(false, true, false);
    catalogue.PatchRecs[2].Pending = true;  // not listed: keeps its mark and does not count
    const std::vector<PatchesRowCheck> rows{{0, true}, {1, true}};
    EXPECT_TRUE(MarkFromChecks(catalogue, rows));
    EXPECT_TRUE(catalogue.PatchRecs[0].Pending);
    EXPECT_FALSE(catalogue.PatchRecs[1].Pending);
    EXPECT_TRUE(catalogue.PatchRecs[2].Pending);

    // Unticking the only change of the listed rows disables Apply although patch 2 is still marked.
    const std::vector<PatchesRowCheck> unticked{{0, false}, {1, true}};
    EXPECT_FALSE(MarkFromChecks(catalogue, unticked));
    EXPECT_FALSE(catalogue.PatchRecs[0].Pending);
    EXPECT_TRUE(catalogue.PatchRecs[2].Pending);
}

TEST(MarkFromChecks, RemovalIsAnUntickedInstalledPatch) {
    Catalogue catalogue = ThreePatches(true, false, false);
    const std::vector<PatchesRowCheck> rows{{0, false}};
    EXPECT_TRUE(MarkFromChecks(catalogue, rows));
    EXPECT_TRUE(catalogue.PatchRecs[0].Pending);
    // Installed with Pending means removal, so the wanted state is false.
    EXPECT_FALSE(WantedState(catalogue.PatchRecs[0]));
}

TEST(InvertPending, EnabledWhileAnyPatchOfTheCatalogueIsMarked) {
    Catalogue catalogue = ThreePatches(false, false, true);
    catalogue.PatchRecs[2].Pending = true;
    // The result covers all three patches: patch 0 goes on (true), then off while patch 2 still
    // holds its mark (true), and only clearing patch 2 gives false.
    EXPECT_TRUE(InvertPending(catalogue, 0));
    EXPECT_TRUE(catalogue.PatchRecs[0].Pending);
    EXPECT_TRUE(InvertPending(catalogue, 0));  // patch 2 is still marked
    EXPECT_FALSE(catalogue.PatchRecs[0].Pending);
    EXPECT_FALSE(InvertPending(catalogue, 2));
    EXPECT_FALSE(AnyPending(catalogue));
}

// The colour depends on Installed alone; Pending just adds the suffix naming the action.
TEST(PatchStateLabel, TextAndColourFollowInstalledAndPending) {
    struct Case {
        const char* name;
        bool installed;
        bool pending;
        const char* text;  // UTF-8
        RgbColor color;
    };
    const Case cases[] = {
        {"installed", true, false, "Установлен", {0, 128, 0}},
        {"installed, pending", true, true, "Установлен, отменить", {0, 128, 0}},
        {"not installed", false, false, "Не установлен", {255, 0, 0}},
        {"not installed, pending", false, true, "Не установлен, применить", {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPatchRec patch;
        patch.Installed = c.installed;
        patch.Pending = c.pending;
        const StateLabel label = PatchStateLabel(patch);
        EXPECT_EQ(label.Text, test::Cp(c.text));
        EXPECT_EQ(label.Color, c.color);
    }
}

// Some of its changes present: the label says how many, and keeps the pending suffix.
TEST(PatchStateLabel, APartlyPresentPatchSaysHowMuchOfItIsThere) {
    TPatchRec patch;
    auto& changes = patch.Data.emplace_back().Changes;
    changes.resize(3);
    // A change counts as present when Current equals To in any letter case. "AA" matches, "01" is
    // still the From value and "cc" matches "CC", which gives 2 of 3.
    const char* currents[] = {"AA", "01", "cc"};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i].From = "01";
        changes[i].To = i == 2 ? "CC" : "AA";
        changes[i].Current = currents[i];
    }
    patch.Pending = true;
    const StateLabel label = PatchStateLabel(patch);
    EXPECT_EQ(label.Text, test::Cp("Частично установлен (2 из 3), применить"));
    EXPECT_EQ(label.Color, (RgbColor{255, 0, 0}));
}

// Unlike the label colour, the row colour lets Pending win over Installed.
TEST(PatchRowColor, PendingBeforeInstalled) {
    struct Case {
        bool installed;
        bool pending;
        RgbColor color;
    };
    const Case cases[] = {
        {true, false, {0xEE, 0xFF, 0xEE}},
        {true, true, {0xFF, 0xCC, 0xCC}},  // marked for removal
        {false, true, {0xFF, 0xCC, 0xCC}},
        {false, false, {0xF3, 0xF3, 0xF3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.installed) + std::to_string(c.pending));
        TPatchRec patch;
        patch.Installed = c.installed;
        patch.Pending = c.pending;
        EXPECT_EQ(PatchRowColor(patch), c.color);
    }
}

}  // namespace
}  // namespace tessolan
