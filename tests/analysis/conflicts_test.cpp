/*
 * Checks FindConflicts, which names pairs of patches whose writes collide with each other or with
 * the bytes the other needs for its undo. Change and Patch build the input from hex text, and
 * Flatten turns the result into values that compare as a whole, so the order of pairs and offsets
 * is tested too. Hand-written cases fix the rules, one test fixes order and the cap on offsets,
 * and the last compares the result with a slow byte-by-byte model on random patches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "analysis/conflicts.h"

namespace tessolan {
namespace {

// From and To are hex text with two digits a byte, so "0102" at 0x10 covers 0x10 and 0x11. An
// empty From stands for a change without undo data.
TChangeRec Change(int32_t offset, std::string from, std::string to) {
    TChangeRec change;
    change.Offset = offset;
    change.From = std::move(from);
    change.To = std::move(to);
    return change;
}

// All the changes go into one data block. Tests that need a resource pack or a second block add it
// to Data afterwards.
TPatchRec Patch(std::vector<TChangeRec> changes) {
    TPatchRec patch;
    patch.Data.emplace_back().Changes = std::move(changes);
    return patch;
}

struct Found {
    int32_t a, b;
    ConflictKind kind;
    std::vector<int32_t> offsets;
    bool operator==(const Found&) const = default;
};

std::vector<Found> Flatten(const std::vector<PatchConflict>& conflicts) {
    std::vector<Found> out;
    for (const PatchConflict& c : conflicts) out.push_back({c.A, c.B, c.Kind, c.Offsets});
    return out;
}

TEST(ConflictsTest, KindsOfOverlap) {
    struct Case {
        const char* name;
        std::vector<TPatchRec> patches;
        std::vector<Found> expected;
    };
    // The ordinary change list stays empty, so a conflict can come only from the resource pack.
    TPatchRec packed = Patch({});
    packed.Data[0].Respacks.emplace_back().Changes.push_back(Change(0x11, "02", "EE"));
    // Here the first block is empty, and the second would collide at 0x10 if it were looked at.
    TPatchRec secondBlock = Patch({});
    secondBlock.Data.emplace_back().Changes.push_back(Change(0x10, "0102", "FFFF"));
    // In the first case both patches write BB at 0x11, so only 0x12 (CC against DD) is a
    // write-write offset; 0x11 also breaks undo data, but a pair is reported once and write-write
    // wins. In the fourth, patch 0 writes one byte but has undo data for three: 03 at 0x12 equals
    // what it expects there, while 09 at 0x11 differs from 02 and breaks the undo.
    const Case cases[] = {
        {"different bytes at common offsets",
         {Patch({Change(0x10, "010203", "AABBCC")}), Patch({Change(0x11, "0203", "BBDD")})},
         {{0, 1, ConflictKind::WriteWrite, {0x12}}}},
        {"the same bytes, letter case aside, where the other expects its undo data",
         {Patch({Change(0x10, "0102", "aabb")}), Patch({Change(0x10, "0102", "AABB")})},
         {{0, 1, ConflictKind::BreaksUndo, {0x10, 0x11}}}},
        {"a write of exactly the undo bytes breaks nothing",
         {Patch({Change(0x10, "0102", "0304")}), Patch({Change(0x20, "00", "11"), Change(0x10, "", "0102")})},
         {{0, 1, ConflictKind::WriteWrite, {0x10, 0x11}}}},
        {"undo data of one under the write of the other only",
         {Patch({Change(0x10, "010203", "01")}), Patch({Change(0x12, "03", "03"), Change(0x11, "", "09")})},
         {{0, 1, ConflictKind::BreaksUndo, {0x11}}}},
        {"side by side", {Patch({Change(0x10, "0102", "0304")}), Patch({Change(0x12, "0102", "0506")})}, {}},
        {"changes of one patch never conflict with each other",
         {Patch({Change(0x10, "0102", "0304"), Change(0x10, "0102", "0506")})},
         {}},
        {"resource-pack changes take part",
         {Patch({Change(0x10, "0102", "0304")}), packed},
         {{0, 1, ConflictKind::WriteWrite, {0x11}}}},
        {"only the first data block is written", {Patch({Change(0x10, "0102", "0304")}), secondBlock}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Flatten(FindConflicts(c.patches)), c.expected);
    }
}

TEST(ConflictsTest, PairsInOrderOnceEachWithTheFirstSixteenOffsets) {
    // Eighty digits are forty bytes. Patch 0 covers 0x100 to 0x127 and patch 2 covers 0x108 to
    // 0x12F, so 32 bytes collide and the list stops after 16 of them.
    const std::string forty(80, '0');
    const std::vector<TPatchRec> patches{
        Patch({Change(0x100, forty, std::string(80, '1'))}),
        Patch({Change(0x10, "00", "01")}),
        Patch({Change(0x108, forty, std::string(80, '2')), Change(0x10, "00", "02")}),
    };
    const std::vector<PatchConflict> conflicts = FindConflicts(patches);
    // The indexing below needs both entries. Pair (0, 2) comes first though its offsets are higher
    // than 0x10, so the order follows patch numbers and not offsets.
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].A, 0);
    EXPECT_EQ(conflicts[0].B, 2);
    std::vector<int32_t> first16;
    for (int32_t i = 0; i < 16; ++i) first16.push_back(0x108 + i);
    EXPECT_EQ(conflicts[0].Offsets, first16);
    EXPECT_EQ(conflicts[1].A, 1);
    EXPECT_EQ(conflicts[1].B, 2);
    EXPECT_EQ(conflicts[1].Offsets, std::vector<int32_t>{0x10});

    // The 3 is the number of patches, and the result has one list for each. A conflict counts for
    // both sides: patch 2 lists 0 and 1, and each of those lists 2.
    EXPECT_EQ(ConflictPartners(conflicts, 3), (std::vector<std::vector<int32_t>>{{2}, {2}, {0, 1}}));
}

// The sweep finds exactly what comparing every pair of changes byte by byte finds.
TEST(ConflictsTest, SweepAgreesWithComparingEveryPair) {
    // The fixed seed lets a failing round be repeated.
    std::mt19937 rng(20240601);
    auto hex = [&](std::size_t bytes) {
        static const char digits[] = "0123";  // few values, so equal bytes happen often
        std::string text;
        for (std::size_t i = 0; i < 2 * bytes; ++i) text += digits[rng() % 4];
        return text;
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<TPatchRec> patches(12);
        for (TPatchRec& patch : patches) {
            // The model below reads Data[0] of every patch, so the block must exist even when the
            // patch draws no changes.
            patch.Data.resize(1);
            for (int k = 0, n = static_cast<int>(rng() % 4); k < n; ++k) {
                // Offsets end at 63 and sizes at 6 bytes, so the last byte touched is 68 and the
                // scan up to 80 misses nothing.
                const auto offset = static_cast<int32_t>(rng() % 64);
                const std::size_t size = 1 + rng() % 6;
                patch.Data[0].Changes.push_back(Change(offset, rng() % 5 == 0 ? "" : hex(size), hex(size)));
            }
        }
        // Per pair and kind, every offset where the bytes differ.
        std::map<std::pair<int32_t, int32_t>, std::set<int32_t>[2]> naive;
        // Gives the two digits that cover an address, or an empty string outside the text. For
        // "010203" at 0x10, address 0x11 gives index 1 and "02". An address before the offset
        // wraps to a huge unsigned index and fails the same bound check.
        auto byteAt = [](const std::string& text, int32_t offset, int32_t at) -> std::string {
            const auto i = static_cast<std::size_t>(at - offset);
            return 2 * i + 1 < text.size() ? text.substr(2 * i, 2) : std::string();
        };
        for (int32_t a = 0; a < 12; ++a)
            for (int32_t b = a + 1; b < 12; ++b)
                for (const TChangeRec& x : patches[a].Data[0].Changes)
                    for (const TChangeRec& y : patches[b].Data[0].Changes)
                        for (int32_t at = 0; at < 80; ++at) {
                            const std::string xTo = byteAt(x.To, x.Offset, at), yTo = byteAt(y.To, y.Offset, at);
                            const std::string xFrom = byteAt(x.From, x.Offset, at),
                                              yFrom = byteAt(y.From, y.Offset, at);
                            // Set 0 collects write against write, set 1 a write against the
                            // other's undo bytes, checked in both directions. Plain string
                            // comparison is enough because the digits used have no letter case.
                            if (!xTo.empty() && !yTo.empty() && xTo != yTo) naive[{a, b}][0].insert(at);
                            if (!xTo.empty() && !yFrom.empty() && xTo != yFrom) naive[{a, b}][1].insert(at);
                            if (!xFrom.empty() && !yTo.empty() && xFrom != yTo) naive[{a, b}][1].insert(at);
                        }
        std::vector<Found> expected;
        // The map walks the pairs in ascending order, the order expected of the result. An entry
        // exists only once an offset was inserted, so at least one of its sets is filled.
        for (const auto& [pair, kinds] : naive) {
            const bool writeWrite = !kinds[0].empty();
            const std::set<int32_t>& offsets = writeWrite ? kinds[0] : kinds[1];
            std::vector<int32_t> first(offsets.begin(), offsets.end());
            // The set is sorted, so cutting the list keeps the lowest offsets.
            if (first.size() > kMaxConflictOffsets) first.resize(kMaxConflictOffsets);
            expected.push_back(
                {pair.first, pair.second, writeWrite ? ConflictKind::WriteWrite : ConflictKind::BreaksUndo, first});
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(Flatten(FindConflicts(patches)), expected);
    }
}

}  // namespace
}  // namespace tessolan
