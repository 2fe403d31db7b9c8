#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>
#include <optional>

namespace tessolan {

// A report-style list: columns with headers, grid lines, whole-row selection, a background chosen
// for each row just before it is drawn, and the events the window needs (mouse release after the
// list has toggled a check box, double click, selection and deselection of rows).
class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    // Background of a row, asked each time the row is drawn; nothing keeps the list's own.
    using RowColorFn = std::function<std::optional<QColor>(QTreeWidgetItem*)>;

    explicit ReportList(QWidget* parent = nullptr);

    void SetRowColor(RowColorFn fn) { m_rowColor = std::move(fn); }
    std::optional<QColor> RowBackground(QTreeWidgetItem* item) const;

    // Hit test: true when pos (viewport coordinates) lies on the check box of a row.
    bool IsOnCheckBox(const QPoint& pos) const;
    // Centre of a row's check box in viewport coordinates (for tests and the benchmark).
    QPoint CheckBoxCentre(QTreeWidgetItem* item) const;

    QTreeWidgetItem* SelectedRow() const;

    // Column `column` takes the viewport's width left by the other columns, refitted whenever the
    // viewport changes (window, splitter, a scroll bar coming or going); -1 for none.
    void SetFittedColumn(int column);
    void FitColumn();
    // Columns at their designed widths while the viewport is no wider than they need; the width
    // beyond is shared among them in proportion to shares (0: the column keeps its width), until
    // the user sizes a column by hand.
    void ShareExtraWidth(QList<int> designed, QList<int> shares);
    QTreeWidgetItem* ItemOf(const QModelIndex& index) const { return itemFromIndex(index); }

signals:
    void MouseReleased(const QPoint& pos);
    void DoubleClicked();
    void RowSelected(QTreeWidgetItem* item, bool selected);
    // Space flipped the tick of the current row.
    void TickedByKey(QTreeWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QRect CheckRect(const QModelIndex& index) const;
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    RowColorFn m_rowColor;
    void ShareWidth();

    int m_fittedColumn = -1;
    QList<int> m_designed;
    QList<int> m_shares;
    bool m_sharing = false;  // widths set by the list itself, not by the user
};

// Shows a cell's whole text as its tooltip when the view cuts it with "…" (views of any kind).
bool ShowElidedTextTip(QAbstractItemView* view, QEvent* event);

// Draws a row's background and the grid lines of a ReportList.
class ReportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ReportRowDelegate(ReportList* list);

    QRect CheckRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ReportList* m_list;
};

}  // namespace tessolan
