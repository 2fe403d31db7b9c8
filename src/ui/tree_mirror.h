#pragma once

#include <QTreeWidgetItem>
#include <cstdint>

class QTreeWidget;

namespace tessolan {

struct Catalogue;

// Item data roles holding a tree node's tags on the items of Tree.
enum TreeTagRole : int {
    kPatchIndexRole = Qt::UserRole + 1,
    kOwnerPatchRole,
    kIconNoRole,
    kHasOptionsRole,
};

int32_t PatchIndexOf(const QTreeWidgetItem* item);
int32_t OwnerPatchOf(const QTreeWidgetItem* item);
int32_t IconNoOf(const QTreeWidgetItem* item);
bool HasOptionsOf(const QTreeWidgetItem* item);

// The items standing for the catalogue's RootNode and ObsoleteNode (null when there is none).
struct TreeMirror {
    QTreeWidgetItem* RootItem = nullptr;
    QTreeWidgetItem* ObsoleteItem = nullptr;
};

// Replaces the items of tree with the catalogue's tree, keeping every node's tags on its item.
// Selects nothing and expands nothing.
TreeMirror MirrorTree(QTreeWidget& tree, const Catalogue& catalogue);

// The item of patch p's node: the first item below the root, in display order (depth first,
// parents before children), whose PatchIndex is p; null when there is none.
QTreeWidgetItem* FindPatchItem(const TreeMirror& mirror, int32_t p);

}  // namespace tessolan
