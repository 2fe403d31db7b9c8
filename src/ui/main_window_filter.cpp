// The filter above the tree: which patches the tree and the group list show, and what Apply says
// about marked patches the filter hides.
#include <QTreeWidget>

#include "analysis/conflicts.h"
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
    if (active) {
        if (!m_patchFilter) {
            m_patchFilter = std::make_unique<PatchFilter>(m_catalogue.PatchRecs);
        }
        const StateFilter state = m_filterBar->State();
        if ((state == StateFilter::Partial || state == StateFilter::WithConflicts) && m_patchFacts.empty()) {
            m_patchFacts = FindPatchFacts(m_catalogue.PatchRecs, m_session.Conflicts());
        }
        m_matches = m_patchFilter->Match(m_catalogue.PatchRecs, Utf8ToCp1251(m_filterBar->Text().toStdString()), state,
                                         m_patchFacts);
    } else {
        m_matches.assign(m_catalogue.PatchRecs.size(), true);
    }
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
    FilterTreeNodes();
    QTreeWidgetItem* current = m_Tree->currentItem();
    // A selection the filter hid gives way to the root, which lists what is left.
    for (QTreeWidgetItem* up = current; up != nullptr; up = up->parent()) {
        if (up->isHidden()) {
            current = m_mirror.RootItem;
            break;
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
}

bool TForm1::ConfirmHiddenMarks() {
    if (!m_filterBar->Active()) {
        return true;
    }
    int hidden = 0;
    for (std::size_t p = 0; p < m_catalogue.PatchRecs.size(); ++p) {
        if (m_catalogue.PatchRecs[p].Pending && (p >= m_matches.size() || !m_matches[p])) {
            ++hidden;
        }
    }
    if (hidden == 0) {
        return true;
    }
    return m_prompts.AskYesNo(this, QStringLiteral("Отмеченных патчей, скрытых фильтром: %1.\r\n"
                                                   "Применить все отмеченные патчи, и скрытые тоже?")
                                        .arg(hidden));
}

}  // namespace tessolan
