/*
 * Builds and keeps the list of patches that belong to a tree group, and shows a start hint over it
 * when asked. Rows are made from tree nodes and carry the patch index as item data, and colours,
 * ticks and saved positions are all tied to patches through that index. ClearPatchesList and
 * ListGroupPatches are separate steps: listing appends, so a rebuild has to clear first. SavedView
 * is taken before such a rebuild and RestoreView is called after it.
 */
#include "group_page.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "report_list.h"
#include "session/views.h"
#include "tree_mirror.h"
#include "ui_layout.h"
#include "ui_text.h"

namespace tessolan {

GroupPage::GroupPage(const Catalogue& catalogue, QWidget* parent) : QWidget(parent), m_catalogue(catalogue) {
    setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_Patches = layout::List(this, "Patches",
                             {QStringLiteral("Название"), QStringLiteral("Версия"), QStringLiteral("Уст.")});
    m_Patches->setColumnWidth(1, layout::ColumnWidth(m_Patches, 1, 60));
    m_Patches->setColumnWidth(2, layout::ColumnWidth(m_Patches, 2, 50));
    m_Patches->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_Patches->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    m_Patches->SetFittedColumn(0);
    layout->addWidget(m_Patches);
    setFocusProxy(m_Patches);

    // The hint is a child of the viewport and lies in no layout, so it floats over the list and
    // has to be placed by hand whenever the viewport changes size.
    m_startHint = layout::Named(new QWidget(m_Patches->viewport()), "StartHint");
    auto* hintLayout = new QVBoxLayout(m_startHint);
    auto* line = new QLabel(QStringLiteral("Откройте файл прошивки, чтобы увидеть его патчи."), m_startHint);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    hintLayout->addWidget(line);
    m_startButton = layout::Named(new QPushButton(QStringLiteral("Открыть прошивку…"), m_startHint), "StartHintButton");
    hintLayout->addWidget(m_startButton, 0, Qt::AlignHCenter);
    m_startHint->hide();
    m_Patches->viewport()->installEventFilter(this);
}

// Resizes are ignored while the hint is not visible, so its place is worked out afresh each time
// it is shown.
void GroupPage::ShowStartHint(bool shown) {
    m_startHint->setVisible(shown);
    if (shown) {
        PlaceStartHint();
    }
}

void GroupPage::PlaceStartHint() {
    const QRect area = m_Patches->viewport()->rect();
    // At least 320 wide, but leaving 16 pixels of the viewport free: a viewport 400 wide and a
    // size hint of 200 give 320, a viewport 300 wide gives 284. Below 16 the result is negative,
    // which the geometry clamps to 0.
    const int width = std::min(area.width() - 16, std::max(m_startHint->sizeHint().width(), 320));
    // The text wraps, so the height depends on the width; heightForWidth gives no positive value
    // when a widget has no such dependence, and then the size hint serves.
    const int height = m_startHint->heightForWidth(width) > 0 ? m_startHint->heightForWidth(width)
                                                              : m_startHint->sizeHint().height();
    m_startHint->setGeometry(
        QRect(0, 0, std::max(0, width), height).translated(area.center() - QPoint(width / 2, height / 2)));
}

bool GroupPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Patches->viewport() && event->type() == QEvent::Resize && m_startHint->isVisible()) {
        PlaceStartHint();
    }
    return QWidget::eventFilter(watched, event);
}

int32_t GroupPage::RowPatchIndex(const QTreeWidgetItem* row) {
    return row->data(0, kRowPatchIndexRole).toInt();
}

void GroupPage::ClearPatchesList() {
    // The selection model is an object of its own with its own signals, so blocking the list alone
    // would still let selection changes out.
    const QSignalBlocker blocker(m_Patches);
    const QSignalBlocker selection(m_Patches->selectionModel());
    m_Patches->clear();
}

QTreeWidgetItem* GroupPage::MakePatchRow(const QTreeWidgetItem* node) const {
    // The node must be a patch node: a negative index turns into a huge one in the cast, and at()
    // throws.
    const int32_t p = PatchIndexOf(node);
    const TPatchRec& patch = m_catalogue.PatchRecs.at(static_cast<std::size_t>(p));
    auto* row = new QTreeWidgetItem;
    row->setData(0, kRowPatchIndexRole, p);
    row->setText(0, Ui(patch.Title));
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The tick shows the state wanted for the patch, while column 2 shows whether it is installed
    // now; the two may differ until the marks are applied.
    row->setCheckState(0, WantedState(patch) ? Qt::Checked : Qt::Unchecked);
    row->setText(1, Ui(patch.Version));
    row->setText(2, patch.Installed ? QStringLiteral("Да") : QStringLiteral("Нет"));
    row->setTextAlignment(1, Qt::AlignCenter);
    row->setTextAlignment(2, Qt::AlignCenter);
    return row;
}

void GroupPage::CollectGroupRows(const QTreeWidgetItem* node, const QTreeWidgetItem* obsoleteNode,
                                 QList<QTreeWidgetItem*>& rows) const {
    // Siblings in a loop, children by recursion: the same order as walking first child and next
    // sibling, without a call per sibling.
    const QTreeWidgetItem* parent = node->parent();
    // A node without a parent is a top-level item, whose siblings can be reached only through the
    // tree widget.
    const int count = parent != nullptr ? parent->childCount() : node->treeWidget()->topLevelItemCount();
    int index = parent != nullptr ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(node))
                                  : node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
    for (; index < count; ++index) {
        const QTreeWidgetItem* n = parent != nullptr ? parent->child(index) : node->treeWidget()->topLevelItem(index);
        // A hidden group is skipped with its whole branch, so its children need no check of their
        // own.
        if (n->isHidden()) {
            continue;  // filtered out
        }
        const int32_t kind = PatchIndexOf(n);
        // Only meeting the obsolete node is barred. A listing that starts at its first child still
        // collects the patches inside it.
        if (kind == kGroupNode && n != obsoleteNode) {
            if (n->childCount() > 0) {
                CollectGroupRows(n->child(0), obsoleteNode, rows);
            }
        } else if (kind >= 0) {
            rows.push_back(MakePatchRow(n));
        }
    }
}

void GroupPage::ListGroupPatches(const QTreeWidgetItem* node, const QTreeWidgetItem* obsoleteNode) {
    if (node == nullptr) {
        return;
    }
    QList<QTreeWidgetItem*> rows;
    CollectGroupRows(node, obsoleteNode, rows);
    // Without rows the list keeps its visibility, so a list hidden by HideList stays hidden for a
    // group with nothing to show. Otherwise the list takes ownership of the rows, added in one
    // call, and the columns are fitted once.
    if (!rows.isEmpty()) {
        m_Patches->setVisible(true);
        m_Patches->addTopLevelItems(rows);
        ApplyColumnRule();
    }
}

void GroupPage::ApplyColumnRule() {
    m_Patches->FitColumn();
}

void GroupPage::HideList() {
    m_Patches->setVisible(false);
}

QColor GroupPage::RowColor(const QTreeWidgetItem* row) const {
    return ToQColor(PatchRowColor(m_catalogue.PatchRecs.at(static_cast<std::size_t>(RowPatchIndex(row)))));
}

QTreeWidgetItem* GroupPage::CheckBoxRowAt(const QPoint& pos) {
    QTreeWidgetItem* row = m_Patches->itemAt(pos);
    if (row == nullptr || !m_Patches->IsOnCheckBox(pos)) {
        return nullptr;
    }
    // The clicked row becomes current before the caller acts on it, so the selection and the tick
    // concern the same patch.
    m_Patches->setCurrentItem(row);
    return row;
}

std::vector<PatchesRowCheck> GroupPage::RowChecks() const {
    std::vector<PatchesRowCheck> rows;
    rows.reserve(static_cast<std::size_t>(m_Patches->topLevelItemCount()));
    for (int i = 0; i < m_Patches->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_Patches->topLevelItem(i);
        rows.push_back({RowPatchIndex(row), row->checkState(0) == Qt::Checked});
    }
    return rows;
}

QTreeWidgetItem* GroupPage::Row(int r) const {
    return m_Patches->topLevelItem(r);
}

void GroupPage::ToggleTick(QTreeWidgetItem* row) {
    row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void GroupPage::Redraw() {
    m_Patches->viewport()->update();
}

// The patch index is kept instead of the row pointer, because clearing the list deletes its rows.
GroupPage::ListView GroupPage::SavedView() const {
    ListView view;
    if (const QTreeWidgetItem* row = m_Patches->SelectedRow()) {
        view.Patch = RowPatchIndex(row);
    }
    view.Scroll = m_Patches->verticalScrollBar()->value();
    return view;
}

void GroupPage::RestoreView(const ListView& view) {
    m_Patches->doItemsLayout();  // the scroll range of the rebuilt rows
    // A scroll bar clamps its value to its range, so the layout has to come first or the old
    // position could be cut short.
    m_Patches->verticalScrollBar()->setValue(view.Scroll);
    if (!view.Patch) {
        return;
    }
    for (int i = 0; i < m_Patches->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_Patches->topLevelItem(i);
        if (RowPatchIndex(row) == *view.Patch) {
            m_Patches->setCurrentItem(row);
            // This may move the list away from the restored position, but only as far as needed to
            // bring the row into view. When the patch has no row any more, the scroll position
            // alone is restored.
            m_Patches->scrollToItem(row);
            return;
        }
    }
}

}  // namespace tessolan
