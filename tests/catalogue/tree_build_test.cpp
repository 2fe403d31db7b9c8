/*
 * Checks the tree that BuildPatchTree hangs under a catalogue's root node. Make builds a catalogue
 * from short specs, Built runs the build and writes the result as indented text, and the tests
 * compare that text or look at single nodes. The text shows order, nesting and node kinds at once.
 * The last tests cover the Installed flags that the build sets as well, and the clearing of
 * records and tree together.
 */
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue/tree_build.h"
#include "support/test_support.h"
#include "text/texts.h"

namespace tessolan {
namespace {

// Held as std::string so that + can join them with the string literals of the expected trees.
const std::string kObsolete(texts::kObsoleteNodeText);
const std::string kOptions(texts::kOptionsNodeText);

// To and Current are equal by default, so a patch counts as installed unless a test changes one of
// them.
struct PatchSpec {
    PatchSpec(std::string g, std::string t, std::string i, std::string v, std::vector<std::string> icons = {},
              int opts = 0)
        : group(std::move(g)), title(std::move(t)), id(std::move(i)), version(std::move(v)), iconSets(std::move(icons)),
          options(opts) {}
    std::string group, title, id, version;
    std::vector<std::string> iconSets;
    int options = 0;
    std::string to = "01", current = "01";
};

// A catalogue of hand-built records, with the root node in place as the build leaves it.
Catalogue Make(const std::vector<PatchSpec>& specs, const std::string& version = "FW1") {
    // The root must exist before the build, and its text matters: a patch whose group equals it
    // gets no group node of its own.
    Catalogue cat;
    cat.RootNode = std::make_unique<TreeNode>();
    cat.RootNode->Text = version;
    cat.RootNode->PatchIndex = kGroupNode;
    for (const PatchSpec& s : specs) {
        // These references hold for one round only: the next emplace_back on PatchRecs may move
        // the records. Within the round nothing is added to the vectors that p, block and change
        // point into.
        TPatchRec& p = cat.PatchRecs.emplace_back();
        p.Group = s.group;
        p.Title = s.title;
        p.Id = s.id;
        p.Version = s.version;
        TDataRec& block = p.Data.emplace_back();
        block.Firmware = version;
        TChangeRec& change = block.Changes.emplace_back();
        change.To = s.to;
        change.Current = s.current;
        for (const auto& t : s.iconSets) block.Resmaps.emplace_back().Title = t;
        for (int i = 0; i < s.options; ++i) block.Options.emplace_back().Title = "opt";
    }
    return cat;
}

// One line per node, indented by depth: text, then the tags that matter for its kind.
void Dump(const TreeNode& node, int depth, std::string& out) {
    out += std::string(2 * depth, ' ') + node.Text;
    // PatchIndex does two jobs: from 0 up it is the patch's place in PatchRecs, while negative
    // constants name the other node kinds. A group node therefore prints its text and no tag.
    if (node.PatchIndex >= 0) out += " #" + std::to_string(node.PatchIndex) + (node.HasOptions ? " +opt" : "");
    if (node.PatchIndex == kIconSetNode) out += " icon" + std::to_string(node.IconNo);
    if (node.PatchIndex == kOptionsNode) out += " of" + std::to_string(node.OwnerPatch);
    out += "\n";
    for (const auto& child : node.Children) {
        // Checks the link back to the parent for every child on the way, so each test that dumps a
        // tree also proves its Parent pointers.
        EXPECT_EQ(child->Parent, &node);
        Dump(*child, depth + 1, out);
    }
}

std::string Built(Catalogue& cat) {
    BuildPatchTree(cat);
    std::string out;
    Dump(*cat.RootNode, 0, out);
    return out;
}

// Patch 0 loses to 6, and patches 1 and 7 lose to 3. The groups outside the branch therefore
// follow patches 2, 3, 4, 5 and 6: "Menu" comes before "Display" although patch 1 names "Display"
// earlier. The obsolete branch has group nodes of its own, in the order of patches 0 and 1, and
// patch 7 joins the "Display" made for 1. An empty group name still gets a node, seen as a line of
// two spaces.
TEST(BuildPatchTreeTest, GroupsInOrderOfFirstNonObsoletePatchObsoleteBranchLast) {
    auto cat = Make({
        {"Old", "only old", "o", "1"},     // 0: obsolete, so "Old" gets no group node outside
        {"Display", "clock", "c", "1.0"},  // 1: obsolete by 3
        {"Menu", "menu", "m", "1", {"Big", "Small"}, 1},
        {"Display", "clock", "c", "1.1", {}, 1},
        {"display", "other case", "d", "1"},  // group names match case-sensitively
        {"", "no group", "n", "1"},
        {"Old", "only old", "o", "2", {}, 0},              // 6: the first non-obsolete "Old" comes last
        {"Display", "ancient", "c", "0.9", {"Icons"}, 2},  // obsolete, icon sets kept, no options node
    });
    EXPECT_EQ(Built(cat), "FW1\n"
                          "  Menu\n"
                          "    menu #2 +opt\n"
                          "      Big icon0\n"
                          "      Small icon1\n"
                          "      " +
                              kOptions +
                              " of2\n"
                              "  Display\n"
                              "    clock #3 +opt\n"
                              "      " +
                              kOptions +
                              " of3\n"
                              "  display\n"
                              "    other case #4\n"
                              "  \n"
                              "    no group #5\n"
                              "  Old\n"
                              "    only old #6\n"
                              "  " +
                              kObsolete +
                              "\n"
                              "    Old\n"
                              "      only old #0\n"
                              "    Display\n"
                              "      clock #1\n"
                              "      ancient #7\n"
                              "        Icons icon0\n");
    // ObsoleteNode is a plain pointer to a node owned by the root's Children, so it lives no
    // longer than the tree.
    EXPECT_EQ(cat.ObsoleteNode, cat.RootNode->Children.back().get());
    EXPECT_EQ(cat.ObsoleteNode->PatchIndex, kGroupNode);
    const TreeNode& group = *cat.RootNode->Children[0];
    EXPECT_EQ(group.PatchIndex, kGroupNode);
    // The two icon sets take places 0 and 1, so the options node comes after them as child 2.
    EXPECT_EQ(group.Children[0]->Children[2]->PatchIndex, kOptionsNode);
    EXPECT_EQ(group.Children[0]->Children[0]->PatchIndex, kIconSetNode);
}

// Group "FW1" equals the root's text, so the patch hangs directly under the root; a patch of group
// "G" still gets a group node.
TEST(BuildPatchTreeTest, PatchWhoseGroupIsTheVersionSitsUnderTheRoot) {
    auto cat = Make({{"FW1", "direct", "a", "1"}, {"G", "grouped", "b", "1"}});
    EXPECT_EQ(Built(cat), "FW1\n  direct #0\n  G\n    grouped #1\n");
}

TEST(BuildPatchTreeTest, EmptyCatalogueLeavesTheRootAlone) {
    auto cat = Make({});
    EXPECT_EQ(Built(cat), "FW1\n");
    EXPECT_EQ(cat.ObsoleteNode, nullptr);
}

TEST(BuildPatchTreeTest, NoObsoleteBranchWithoutObsoletePatches) {
    auto cat = Make({{"G", "a", "a", "1"}, {"G", "b", "b", "1"}});
    EXPECT_EQ(Built(cat), "FW1\n  G\n    a #0\n    b #1\n");
    EXPECT_EQ(cat.ObsoleteNode, nullptr);
}

// Patch 2 shares its id with patch 0 and has the lower version, so it goes to the obsolete branch.
// Its flag is still worked out from its own texts, both "01".
TEST(BuildPatchTreeTest, SetsInstalledForEveryPatchObsoleteOnesIncluded) {
    PatchSpec installed{"G", "a", "a", "1"};
    installed.to = "ab01";
    installed.current = "AB01";
    PatchSpec odd{"G", "b", "b", "1"};
    odd.to = "AB0";
    odd.current = "AB";
    PatchSpec oldInstalled{"G", "a", "a", "0"};
    auto cat = Make({installed, odd, oldInstalled});
    for (auto& p : cat.PatchRecs) p.Installed = !p.Installed;
    BuildPatchTree(cat);
    EXPECT_TRUE(cat.PatchRecs[0].Installed);
    EXPECT_FALSE(cat.PatchRecs[1].Installed);
    EXPECT_TRUE(cat.PatchRecs[2].Installed);
}

TEST(CatalogueTest, ClearEmptiesRecordsAndTree) {
    auto cat = Make({{"G", "a", "a", "1"}, {"G", "a", "a", "0"}});
    BuildPatchTree(cat);
    // Makes sure there is an obsolete node to lose; without it the null check after Clear would
    // prove nothing. Clear has to reset that pointer along with the tree, or it would point to a
    // freed node.
    ASSERT_NE(cat.ObsoleteNode, nullptr);
    cat.Clear();
    EXPECT_TRUE(cat.PatchRecs.empty());
    EXPECT_EQ(cat.RootNode, nullptr);
    EXPECT_EQ(cat.ObsoleteNode, nullptr);
}

}  // namespace
}  // namespace tessolan
