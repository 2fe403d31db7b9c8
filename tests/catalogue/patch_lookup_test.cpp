#include "catalogue/patch_lookup.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tessolan {
namespace {

using test::Cp;

TEST(PatchLookup, FindsByIndexIdAndTitleInIndexOrder) {
    std::vector<TPatchRec> patches(12);
    const char* ids[] = {"clock", "CLOCK", "set below", "", "2", "menu", "x", "x", "", "", "", "11"};
    std::vector<std::string> idTexts;
    for (const char* id : ids) idTexts.emplace_back(id);
    idTexts[2] = Cp("ёжик");
    for (std::size_t i = 0; i < patches.size(); ++i) {
        patches[i].Id = idTexts[i];
        patches[i].Title = "Patch " + std::to_string(i);
    }
    patches[5].Title = "Clock";
    patches[6].Title = "clock";
    const PatchLookup lookup(patches);

    using Found = std::vector<std::size_t>;
    struct Case {
        std::string name;
        Found found;
    } const cases[] = {
        {"clock", {0, 1, 6}},  // both ids in any case, and the title in exactly that case
        {"Clock", {0, 1, 5}},
        {Cp("ЁЖИК"), {2}},  // Cyrillic letters ignore case as UpperText does
        {"2", {2, 4}},      // index 2 and the patch whose id is "2"
        {"11", {11}},       // index and id name the same patch once
        {"02", {}},         // not how an index is written
        {"12", {}},         // past the last index
        {"-1", {}},
        {"", {3, 8, 9, 10}},  // the patches without an id
        {"Patch 7", {7}},
        {"patch 7", {}},  // titles keep their case
        {"99999999999999999999999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lookup.Find(c.name), c.found);
    }
}

}  // namespace
}  // namespace tessolan
