/*
 * Extends a tree widget into a flat list of whole rows and draws it through its own delegate. For
 * each cell the delegate asks the list for the row's background, and the list passes the question
 * to the function set by its user. Column widths follow the viewport in one of two ways, a single
 * fitted column or shared extra width, both reapplied on every resize. Mouse, key and selection
 * events run through overrides that send the list's own signals, in an order that lets receivers
 * see the finished state.
 */
#include "report_list.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace tessolan {

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Qt measures one row and takes its height for the others, so rows must not differ in height.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // CheckRect casts the item delegate to this type without a test, so no other delegate may be
    // installed on the list.
    setItemDelegate(new ReportRowDelegate(this));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReportList::OnSelectionChanged);
}

std::optional<QColor> ReportList::RowBackground(QTreeWidgetItem* item) const {
    if (!m_rowColor || item == nullptr) {
        return std::nullopt;
    }
    return m_rowColor(item);
}

// Asks the delegate with the same kind of option that drawing uses, so the hit area matches the
// box on screen. The result is in viewport coordinates, as visualRect is.
QRect ReportList::CheckRect(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return static_cast<const ReportRowDelegate*>(itemDelegate())->CheckRect(option, index);
}

bool ReportList::IsOnCheckBox(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    // Only the first column can carry the box, and only on items the user may check.
    if (!index.isValid() || index.column() != 0 || !(index.flags() & Qt::ItemIsUserCheckable)) {
        return false;
    }
    return CheckRect(index).contains(pos);
}

QPoint ReportList::CheckBoxCentre(QTreeWidgetItem* item) const {
    return CheckRect(indexFromItem(item, 0)).center();
}

// Null when nothing is selected; single selection makes the first entry the only one.
QTreeWidgetItem* ReportList::SelectedRow() const {
    const QList<QTreeWidgetItem*> rows = selectedItems();
    return rows.isEmpty() ? nullptr : rows.front();
}

void ReportList::SetFittedColumn(int column) {
    m_fittedColumn = column;
    // A negative column ends the fitting but leaves the present widths and scroll bar policy
    // alone.
    if (column >= 0) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    FitColumn();
}

void ReportList::FitColumn() {
    if (m_fittedColumn < 0 || m_fittedColumn >= columnCount()) {
        return;
    }
    int others = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (c != m_fittedColumn) {
            others += columnWidth(c);
        }
    }
    // With a viewport of 500 and other columns of 120 and 80, the fitted one gets 300; when the
    // others fill the viewport already, 0 is asked for, never a negative width.
    setColumnWidth(m_fittedColumn, std::max(0, viewport()->width() - others));
}

void ReportList::ShareExtraWidth(QList<int> designed, QList<int> shares) {
    m_designed = std::move(designed);
    m_shares = std::move(shares);
    // Emptying the designed widths is what ends the sharing: ShareWidth returns at once when it
    // finds none.
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_sharing) {
            m_designed.clear();  // the user's widths stay
        }
    });
    ShareWidth();
}

void ReportList::ShareWidth() {
    if (m_designed.isEmpty() || m_designed.size() != m_shares.size()) {
        return;
    }
    int need = 0;
    int shares = 0;
    for (qsizetype c = 0; c < m_designed.size(); ++c) {
        need += m_designed[c];
        shares += m_shares[c];
    }
    // In a viewport narrower than the designed widths nothing is shared, and the columns keep
    // those widths.
    const int extra = std::max(0, viewport()->width() - need);
    // Setting a width fires sectionResized at once. Without this flag the handler would empty
    // m_designed in the middle of the loop that reads it.
    m_sharing = true;
    // Designed widths 90, 135, 135 with shares 0, 1, 1 in a viewport of 461 leave 101 extra. The
    // running totals are 0, 50 and 101, so the columns become 90, 185 and 186, which is 461 again.
    int given = 0;
    int sharesSeen = 0;
    for (qsizetype c = 0; c < m_designed.size(); ++c) {
        sharesSeen += m_shares[c];
        // Handed out cumulatively, so that the rounding leaves no pixel over.
        const int upTo = shares > 0 ? extra * sharesSeen / shares : 0;
        setColumnWidth(static_cast<int>(c), m_designed[c] + upTo - given);
        given = upTo;
    }
    m_sharing = false;
}

void ReportList::resizeEvent(QResizeEvent* event) {
    // Also called when the viewport alone changes, as when the vertical scroll bar appears.
    QTreeWidget::resizeEvent(event);
    // Each of the two does nothing unless its mode was set up, so both can be called.
    FitColumn();
    ShareWidth();
}

bool ReportList::viewportEvent(QEvent* event) {
    // True ends the event here; otherwise the base class goes on to show the item's own tooltip.
    if (ShowElidedTextTip(this, event)) {
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

void ReportList::keyPressEvent(QKeyEvent* event) {
    QTreeWidgetItem* item = currentItem();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && item != nullptr &&
        (item->flags() & Qt::ItemIsUserCheckable)) {
        // A partly checked box becomes checked. The signal follows the change, so receivers read
        // the new state, and the key isn't passed on, since Qt's own handling of Space would act
        // on the row again.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // A row can be current without being selected, as after a click below the last row; this
        // selects it too.
        setCurrentItem(item);
        emit TickedByKey(item);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ReportList::mousePressEvent(QMouseEvent* event) {
    // A click below the last row takes the selection away, as in a Windows list view.
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
    }
    QTreeWidget::mousePressEvent(event);
}

void ReportList::mouseReleaseEvent(QMouseEvent* event) {
    // The check box is toggled by the base class; the handler comes after it.
    QTreeWidget::mouseReleaseEvent(event);
    // The position is in viewport coordinates, as IsOnCheckBox expects.
    emit MouseReleased(event->position().toPoint());
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    // A double click is the primary button's.
    if (event->button() == Qt::LeftButton) {
        // Carries no row and is sent wherever in the list the double click falls.
        emit DoubleClicked();
    }
}

void ReportList::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // The old row's deselection is reported before the new row's selection.
    for (const QModelIndex& index : deselected.indexes()) {
        // A selected row brings one index for each column; taking the first column alone gives one
        // signal per row.
        if (index.column() == 0) {
            if (QTreeWidgetItem* item = itemFromIndex(index)) {
                emit RowSelected(item, false);
            }
        }
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (index.column() == 0) {
            if (QTreeWidgetItem* item = itemFromIndex(index)) {
                emit RowSelected(item, true);
            }
        }
    }
}

bool ShowElidedTextTip(QAbstractItemView* view, QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view->indexAt(help->pos());
    if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty()) {
        return false;  // a tooltip of the item's own goes first
    }
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    // The text fits: a tip left from a neighbouring cell is hidden and the event counts as
    // handled. A cell 120 wide whose text needs 180 goes on to show it.
    if (needed <= option.rect.width()) {
        QToolTip::hideText();
        return true;
    }
    // The rectangle makes Qt drop the tip once the pointer leaves this cell.
    QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
    return true;
}

ReportRowDelegate::ReportRowDelegate(ReportList* list) : QStyledItemDelegate(list), m_list(list) {}

QRect ReportRowDelegate::CheckRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Without a check box the rectangle is empty and contains no point, so hit tests fail.
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
        return {};
    }
    QStyle* style = m_list->style();
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, m_list);
}

void ReportRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Runs after the base class, so the row's colour replaces a background set on the item itself.
    // Both painting and CheckRect come through here, so the colour function is called often and
    // should be quick.
    if (const std::optional<QColor> color = m_list->RowBackground(m_list->ItemOf(index))) {
        option->backgroundBrush = *color;
    }
}

void ReportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(QColor(0xE0, 0xE0, 0xE0));
    // Each cell draws only its bottom and right edges, after its content; the neighbours above and
    // to the left supply the other two. The painter is shared between cells, hence the save and
    // restore.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

}  // namespace tessolan
