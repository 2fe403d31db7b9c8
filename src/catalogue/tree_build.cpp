#include <string>
#include <unordered_map>

#include "catalogue/installed_state.h"
#include "catalogue/obsolete_patches.h"
#include "catalogue/tree_build.h"
#include "text/texts.h"

namespace tessolan {

namespace {

// Icon-set nodes for the first data block's resource maps, then (outside the obsolete branch) the
// options node; CheckSetted once the node is complete.
void AddPatchNode(TreeNode& parent, TPatchRec& patch, int32_t index, bool withOptions) {
    TreeNode& node = parent.AddChild(patch.Title, index);
    if (!patch.Data.empty()) {
        const TDataRec& first = patch.Data.front();
        for (std::size_t k = 0; k < first.Resmaps.size(); ++k)
            node.AddChild(first.Resmaps[k].Title, kIconSetNode).IconNo = static_cast<int32_t>(k);
        node.HasOptions = false;
        if (withOptions && !first.Options.empty()) {
            node.AddChild(std::string(texts::kOptionsNodeText), kOptionsNode).OwnerPatch = index;
            node.HasOptions = true;
        }
    }
    CheckSetted(patch);
}

}  // namespace

void BuildPatchTree(Catalogue& catalogue) {
    TreeNode& root = *catalogue.RootNode;
    const std::vector<bool> obsolete = FindObsoletePatches(catalogue.PatchRecs);
    std::vector<int32_t> obsoleteList;

    // Group names match exactly; the root takes patches whose group equals its text, as a node search
    // among the root and the group nodes would.
    std::unordered_map<std::string, TreeNode*> groups;
    for (std::size_t i = 0; i < catalogue.PatchRecs.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        if (obsolete[i]) {
            obsoleteList.push_back(index);
            continue;
        }
        TPatchRec& patch = catalogue.PatchRecs[i];
        TreeNode* parent = patch.Group == root.Text ? &root : nullptr;
        if (!parent) {
            auto [it, added] = groups.try_emplace(patch.Group, nullptr);
            if (added) it->second = &root.AddChild(patch.Group, kGroupNode);
            parent = it->second;
        }
        AddPatchNode(*parent, patch, index, true);
    }

    if (obsoleteList.empty()) return;
    TreeNode& branch = root.AddChild(std::string(texts::kObsoleteNodeText), kGroupNode);
    catalogue.ObsoleteNode = &branch;
    std::unordered_map<std::string, TreeNode*> obsoleteGroups;
    for (const int32_t index : obsoleteList) {
        TPatchRec& patch = catalogue.PatchRecs[static_cast<std::size_t>(index)];
        auto [it, added] = obsoleteGroups.try_emplace(patch.Group, nullptr);
        if (added) it->second = &branch.AddChild(patch.Group, kGroupNode);
        AddPatchNode(*it->second, patch, index, false);
    }
}

}  // namespace tessolan
