// The filter above the tree: which patches the tree and the group list show, and what Apply says
// about marked patches the filter hides.
#include <QTreeWidget>
#include <optional>
#include <utility>

#include "main_window.h"
#include "text/text_utils.h"
#include "tree_filter.h"
#include "ui_text.h"
#include "user_prompts.h"

namespace tessolan {

void TForm1::FilterTreeNodes() {
    if (m_mirror.RootItem == nullptr) {
        return;
    }
    const bool active = m_filterBar->Active();
    m_matches = active ? m_session.Search(Utf8ToCp1251(m_filterBar->Text().toStdString()), m_filterBar->State())
                       : std::vector<bool>(m_catalogue.PatchRecs.size(), true);
    const FilterCount count = FilterTree(m_mirror.RootItem, m_matches, active);
    QString root = Ui(m_session.Identity().Version);
    if (active) {
        root += QStringLiteral(" (%1 из %2)").arg(count.Shown).arg(count.Total);
    }
    m_mirror.RootItem->setText(0, root);
}

void TForm1::FilterChange() {
    // The tree the build ends with is filtered by the text then standing.
    if (BuildRunning()) {
        return;
    }
    const bool active = m_filterBar->Active();
    if (active && !m_beforeSearch) m_beforeSearch = SaveTreeView(*m_Tree);
    FilterTreeNodes();
    QTreeWidgetItem* current = m_Tree->currentItem();
    const bool searchEnded = !active && m_beforeSearch;
    if (searchEnded) {
        // The tree as before the search; a node the user chose while searching stays chosen.
        const TreeView before = *std::exchange(m_beforeSearch, std::nullopt);
        RestoreExpansion(*m_Tree, before);
        if (current == nullptr || current == m_mirror.RootItem) current = before.Current;
        for (QTreeWidgetItem* up = current != nullptr ? current->parent() : nullptr; up != nullptr; up = up->parent())
            up->setExpanded(true);
    } else {
        // A selection the filter hid gives way to the root, which lists what is left.
        for (QTreeWidgetItem* up = current; up != nullptr; up = up->parent()) {
            if (up->isHidden()) {
                current = m_mirror.RootItem;
                break;
            }
        }
    }
    if (current == nullptr) {
        return;
    }
    if (current != m_Tree->currentItem()) {
        m_Tree->setCurrentItem(current);  // shows it
    } else {
        TreeChange(current);
    }
    if (searchEnded) m_Tree->scrollToItem(current);
}

bool TForm1::ConfirmHiddenMarks() {
    if (!m_filterBar->Active()) {
        return true;
    }
    const int hidden = m_session.MarkedOutside(m_matches);
    if (hidden == 0) {
        return true;
    }
    return m_prompts.AskYesNo(this, QStringLiteral("Отмеченных патчей, скрытых фильтром: %1.\r\n"
                                                   "Применить все отмеченные патчи, и скрытые тоже?")
                                        .arg(hidden));
}

}  // namespace tessolan
