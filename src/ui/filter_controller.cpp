/*
 * Applies the filter to the patch tree and keeps the user's view across a search. Change saves the
 * view before the first filtering, hides nodes through FilterNodes, and restores the expansion
 * once the filter is inactive again. FilterNodes leaves its result in m_matches, which
 * ConfirmHiddenMarks later uses to count the marked patches outside it.
 */
#include "filter_controller.h"

#include <QTreeWidget>
#include <utility>

#include "main_window.h"
#include "text/text_utils.h"
#include "ui_text.h"

namespace tessolan {

void FilterController::FilterNodes() {
    if (m_ui.Mirror.RootItem == nullptr) {
        return;
    }
    const bool active = m_ui.Filter->Active();
    m_matches = active ? m_ui.Session.Search(Utf8ToCp1251(m_ui.Filter->Text().toStdString()), m_ui.Filter->State())
                       : std::vector<bool>(m_ui.Patches.PatchRecs.size(), true);
    const FilterCount count = FilterTree(m_ui.Mirror.RootItem, m_matches, active);
    QString root = Ui(m_ui.Session.Identity().Version);
    if (active) {
        root += QStringLiteral(" (%1 из %2)").arg(count.Shown).arg(count.Total);
    }
    m_ui.Mirror.RootItem->setText(0, root);
}

void FilterController::Change() {
    // The tree the build ends with is filtered by the text then standing.
    if (m_ui.Window.BuildRunning()) {
        return;
    }
    QTreeWidget& tree = *m_ui.Tree;
    const bool active = m_ui.Filter->Active();
    // Saved before FilterNodes touches the tree, and only when nothing is saved yet, so further
    // typing in the same search keeps the view from its start.
    if (active && !m_beforeSearch) m_beforeSearch = SaveTreeView(tree);
    FilterNodes();
    QTreeWidgetItem* current = tree.currentItem();
    const bool searchEnded = !active && m_beforeSearch;
    if (searchEnded) {
        // The tree as before the search; a node the user chose while searching stays chosen.
        const TreeView before = *std::exchange(m_beforeSearch, std::nullopt);
        RestoreExpansion(tree, before);
        // The root counts as no choice, since the search itself may have moved the selection
        // there.
        if (current == nullptr || current == m_ui.Mirror.RootItem) current = before.Current;
        for (QTreeWidgetItem* up = current != nullptr ? current->parent() : nullptr; up != nullptr; up = up->parent())
            up->setExpanded(true);
    } else {
        // A selection the filter hid gives way to the root, which lists what is left.
        for (QTreeWidgetItem* up = current; up != nullptr; up = up->parent()) {
            // Ancestors are checked too, because isHidden tells an item's own flag and not that of
            // a parent.
            if (up->isHidden()) {
                current = m_ui.Mirror.RootItem;
                break;
            }
        }
    }
    if (current == nullptr) {
        return;
    }
    if (current != tree.currentItem()) {
        tree.setCurrentItem(current);  // shows it
    } else {
        // Setting the same current item again would emit no signal, so the page is refreshed by a
        // direct call.
        m_ui.Window.TreeChange(current);
    }
    if (searchEnded) tree.scrollToItem(current);
}

bool FilterController::ConfirmHiddenMarks() {
    if (!m_ui.Filter->Active()) {
        return true;
    }
    const int hidden = m_ui.Session.MarkedOutside(m_matches);
    if (hidden == 0) {
        return true;
    }
    return m_ui.Prompts.AskYesNo(&m_ui.Window, QStringLiteral("Отмеченных патчей, скрытых фильтром: %1.\r\n"
                                                              "Применить все отмеченные патчи, и скрытые тоже?")
                                                   .arg(hidden));
}

}  // namespace tessolan
