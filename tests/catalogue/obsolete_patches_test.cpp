/*
 * Checks which patches FindObsoletePatches marks as outdated by a greater version under the same
 * id or title, ignoring letter case. The table fixes single rules with hand-written answers, and
 * the second test compares a mix of 60 patches with a plain double loop. Both go through Obsolete,
 * which turns short triples into records and returns one flag per patch in input order.
 */
#include <gtest/gtest.h>

#include "catalogue/obsolete_patches.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

using test::Cp;

struct P {
    std::string id, title, version;
};

// Fills in nothing but Id, Title and Version, so the flags can rest on no other field.
std::vector<bool> Obsolete(const std::vector<P>& ps) {
    std::vector<TPatchRec> patches;
    for (const P& p : ps) {
        TPatchRec& rec = patches.emplace_back();
        rec.Id = p.id;
        rec.Title = p.title;
        rec.Version = p.version;
    }
    return FindObsoletePatches(patches);
}

// Versions compare character by character: "1.10" is below "1.9" because '1' is below '9' at the
// third character. In the chain, patch 0 loses to patch 1 by id and patch 1 loses to patch 2 by
// title; being obsolete itself does not stop patch 1 from outdating patch 0. Two empty ids count
// as the same id.
TEST(FindObsoletePatchesTest, Cases) {
    struct Case {
        const char* name;
        std::vector<P> patches;
        std::vector<bool> obsolete;
    } const cases[] = {
        {"same id, 1.0 and 1.1", {{"clock", "A", "1.0"}, {"clock", "B", "1.1"}}, {true, false}},
        {"ordinal, not numeric: 1.10 < 1.9", {{"x", "A", "1.9"}, {"x", "B", "1.10"}}, {false, true}},
        {"10 < 9", {{"x", "A", "10"}, {"x", "B", "9"}}, {true, false}},
        {"versions differing only in case", {{"x", "A", "v2"}, {"x", "B", "V2"}}, {false, false}},
        {"equal versions", {{"x", "A", "2"}, {"x", "B", "2"}}, {false, false}},
        {"ids differing only in case", {{"Clock", "A", "1"}, {"CLOCK", "B", "2"}}, {true, false}},
        {"titles differing only in case", {{"a", "Big Clock", "1"}, {"b", "big clock", "2"}}, {true, false}},
        {"Cyrillic titles in other case", {{"a", Cp("Часы ё"), "1"}, {"b", Cp("ЧАСЫ Ё"), "2"}}, {true, false}},
        {"no ids, different titles", {{"", "A", "1"}, {"", "B", "2"}}, {true, false}},
        {"no version loses to any version", {{"x", "A", ""}, {"x", "B", "0"}}, {true, false}},
        {"unrelated patches", {{"x", "A", "1"}, {"y", "B", "2"}}, {false, false}},
        {"a chain through an obsolete patch", {{"x", "A", "1"}, {"x", "B", "2"}, {"z", "B", "3"}}, {true, true, false}},
        {"greater byte values are greater", {{"x", "A", "z"}, {"x", "B", "\xE0"}}, {true, false}},
        {"lone patch", {{"x", "A", "1"}}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Obsolete(c.patches), c.obsolete);
    }
}

// The grouped test must agree with the pairwise definition on a dense mix of shared ids and titles.
TEST(FindObsoletePatchesTest, AgreesWithThePairwiseDefinition) {
    const char* ids[] = {"", "a", "A", "b"};
    const char* titles[] = {"t", "T", "u"};
    const char* versions[] = {"", "1", "1.10", "1.9", "v1", "V1"};
    std::vector<P> ps;
    // The indices repeat every 12 patches, giving twelve distinct triples five times each; i = 7
    // gives "b", "T", "1". Exact duplicates must not outdate each other.
    for (int i = 0; i < 60; ++i) ps.push_back({ids[i % 4], titles[(i / 4) % 3], versions[(i * 7) % 6]});
    const auto got = Obsolete(ps);
    // Plain toupper is enough for these ASCII texts. The cast is needed because a negative char is
    // not a valid argument to it.
    auto up = [](std::string s) {
        for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    };
    for (std::size_t i = 0; i < ps.size(); ++i) {
        bool expected = false;
        // Each patch also meets itself here, which does no harm because a version is not less than
        // itself.
        for (const P& other : ps)
            if ((up(other.id) == up(ps[i].id) || up(other.title) == up(ps[i].title)) &&
                up(ps[i].version) < up(other.version))
                expected = true;
        EXPECT_EQ(got[i], expected) << "patch " << i;
    }
}

}  // namespace
}  // namespace tessolan
