/*
 * Appends nodes that their parent owns by unique_ptr, so a returned reference stays valid while
 * Children grows.
 */
#include "catalogue/patch_tree.h"

namespace tessolan {

TreeNode& TreeNode::AddChild(std::string text, int32_t patchIndex) {
    auto node = std::make_unique<TreeNode>();
    node->Text = std::move(text);
    node->PatchIndex = patchIndex;
    node->Parent = this;
    Children.push_back(std::move(node));
    return *Children.back();
}

}  // namespace tessolan
