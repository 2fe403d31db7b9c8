/*
 * Drives CheckSetted on records filled by hand: each test writes the To and Current texts, runs
 * the check and reads Installed back. No firmware is read, so Current plays the part of the bytes
 * a refresh would have fetched.
 */
#include <gtest/gtest.h>

#include "catalogue/installed_state.h"

namespace tessolan {
namespace {

TChangeRec Change(std::string to, std::string current) {
    TChangeRec change;
    change.To = std::move(to);
    change.Current = std::move(current);
    return change;
}

// The odd case shows why whole texts are compared: "AB0" and "AB" agree in the two digits they
// share, but three characters never equal two.
TEST(CheckSettedTest, ComparesWholeTextsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* to;
        const char* current;
        bool installed;
    } const cases[] = {
        {"same", "AB01", "AB01", true},
        {"lower-case To", "ab01", "AB01", true},
        {"different byte", "AB02", "AB01", false},
        {"odd To never matches", "AB0", "AB", false},
        {"empty To reads nothing", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPatchRec patch;
        patch.Data.resize(1);
        patch.Data[0].Changes.push_back(Change(c.to, c.current));
        CheckSetted(patch);
        EXPECT_EQ(patch.Installed, c.installed);
    }
}

TEST(CheckSettedTest, NoChangesAtAllIsInstalled) {
    TPatchRec patch;
    patch.Data.resize(1);
    patch.Data[0].Options.resize(1);  // options do not take part
    CheckSetted(patch);
    EXPECT_TRUE(patch.Installed);
}

TEST(CheckSettedTest, EveryBlockAndEveryPackChangeCounts) {
    TPatchRec patch;
    patch.Data.resize(2);
    patch.Data[0].Changes.push_back(Change("01", "01"));
    patch.Data[1].Respacks.resize(1);
    patch.Data[1].Respacks[0].Changes.push_back(Change("ff", "FF"));
    CheckSetted(patch);
    EXPECT_TRUE(patch.Installed);

    // One differing pack change outweighs the two matching ones before it. The same record is
    // checked again, so the call must also replace the true left by the previous one.
    patch.Data[1].Respacks[0].Changes.push_back(Change("02", "00"));
    CheckSetted(patch);
    EXPECT_FALSE(patch.Installed);

    // Mends the pack change first, so that the only mismatch left is the one in the second block's
    // own Changes.
    patch.Data[1].Respacks[0].Changes.back().Current = "02";
    patch.Data[1].Changes.push_back(Change("10", "11"));  // a later block's own change
    CheckSetted(patch);
    EXPECT_FALSE(patch.Installed);
}

}  // namespace
}  // namespace tessolan
