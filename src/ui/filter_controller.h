#pragma once

#include <optional>
#include <vector>

#include "tree_filter.h"
#include "window_parts.h"

namespace tessolan {

// The filter above the tree: which patches the tree and the group list show, the tree as a search
// found it, and what Apply says about marked patches the filter hides.
class FilterController {
public:
    explicit FilterController(WindowParts& ui) : m_ui(ui) {}

    // The filter's text or state changed: the tree shows what matches, the selection follows.
    void Change();
    // Hides and shows the tree's nodes by the filter; the root tells how many patches are shown.
    void FilterNodes();
    // Marked patches the filter hides; when there are some, the user is told before Apply writes
    // them too (false: the user chose not to apply).
    bool ConfirmHiddenMarks();
    // The tree was made anew: the view saved before a search has no nodes any more.
    void Forget() { m_beforeSearch.reset(); }

private:
    WindowParts& m_ui;
    std::vector<bool> m_matches;             // the filter's last result, per patch
    std::optional<TreeView> m_beforeSearch;  // the tree as a search found it, until it ends
};

}  // namespace tessolan
