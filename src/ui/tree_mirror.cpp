/*
 * Copies a catalogue's node tree into a QTreeWidget and finds items in it again later. Each node
 * becomes one item carrying the node's four tags as item data, so later code reads them from the
 * item without needing the node. MirrorTree returns pointers to items the widget owns, so they can
 * be used only until the tree is cleared or filled again.
 */
#include "tree_mirror.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <vector>

#include "session/views.h"
#include "ui_text.h"

namespace tessolan {

int32_t PatchIndexOf(const QTreeWidgetItem* item) {
    return item->data(0, kPatchIndexRole).toInt();
}

int32_t OwnerPatchOf(const QTreeWidgetItem* item) {
    return item->data(0, kOwnerPatchRole).toInt();
}

int32_t IconNoOf(const QTreeWidgetItem* item) {
    return item->data(0, kIconNoRole).toInt();
}

bool HasOptionsOf(const QTreeWidgetItem* item) {
    return item->data(0, kHasOptionsRole).toBool();
}

namespace {

QTreeWidgetItem* MakeItem(const TreeNode& node, const Catalogue& catalogue, TreeMirror& mirror) {
    auto* item = new QTreeWidgetItem(QStringList{Ui(node.Text)});
    item->setData(0, kPatchIndexRole, node.PatchIndex);
    item->setData(0, kOwnerPatchRole, node.OwnerPatch);
    item->setData(0, kIconNoRole, node.IconNo);
    item->setData(0, kHasOptionsRole, node.HasOptions);
    // Compared by address, not by content, so only the very node that ObsoleteNode points to is
    // recorded, at whatever depth the recursion meets it.
    if (&node == catalogue.ObsoleteNode) {
        mirror.ObsoleteItem = item;
    }
    if (!node.Children.empty()) {
        QList<QTreeWidgetItem*> children;
        children.reserve(static_cast<qsizetype>(node.Children.size()));
        for (const auto& child : node.Children) {
            children.push_back(MakeItem(*child, catalogue, mirror));
        }
        item->addChildren(children);
    }
    return item;
}

}  // namespace

TreeMirror MirrorTree(QTreeWidget& tree, const Catalogue& catalogue) {
    TreeMirror mirror;
    {
        // Handlers of the tree's own signals must not run while its items are being deleted.
        const QSignalBlocker blocker(tree);
        tree.clear();
    }
    if (catalogue.RootNode) {
        // Built detached and added at once: one layout pass for the whole tree.
        mirror.RootItem = MakeItem(*catalogue.RootNode, catalogue, mirror);
        const QSignalBlocker blocker(tree);
        tree.addTopLevelItem(mirror.RootItem);
    }
    return mirror;
}

QTreeWidgetItem* FindPatchItem(const TreeMirror& mirror, int32_t p) {
    if (mirror.RootItem == nullptr) {
        return nullptr;
    }
    std::vector<QTreeWidgetItem*> stack;
    // Pushed last to first because the stack gives back the newest entry: of children A and B, A
    // is popped first, and its own children then lie above B and are searched before it. The root
    // itself is not compared.
    for (int i = mirror.RootItem->childCount() - 1; i >= 0; --i) {
        stack.push_back(mirror.RootItem->child(i));
    }
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (PatchIndexOf(item) == p) {
            return item;
        }
        for (int i = item->childCount() - 1; i >= 0; --i) {
            stack.push_back(item->child(i));
        }
    }
    return nullptr;
}

}  // namespace tessolan
