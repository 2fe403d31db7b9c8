#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessolan {

// Tag values of PatchIndex for nodes that are not patches.
inline constexpr int32_t kGroupNode = -1;  // root, group, obsolete branch
inline constexpr int32_t kIconSetNode = -2;
inline constexpr int32_t kOptionsNode = -3;

// One node of the patch tree; the UI mirrors these into its tree widget.
struct TreeNode {
    std::string Text;  // Windows-1251
    int32_t PatchIndex = 0;
    int32_t OwnerPatch = 0;
    int32_t IconNo = 0;
    bool HasOptions = false;
    TreeNode* Parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> Children;

    TreeNode& AddChild(std::string text, int32_t patchIndex);
};

}  // namespace tessolan
