#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "session/views.h"

class QPoint;
class QPushButton;
class QTreeWidgetItem;

namespace tessolan {

struct Catalogue;
class ReportList;

// Item data role of the patch index carried by rows of the group list and of the options list.
inline constexpr int kRowPatchIndexRole = Qt::UserRole + 10;

// The group page (TabSheet1): the list of a group's patches, one row each with its tick, version
// and present state, drawn in the colour of its marking.
class GroupPage : public QWidget {
    Q_OBJECT
public:
    explicit GroupPage(const Catalogue& catalogue, QWidget* parent = nullptr);

    ReportList* Patches() const { return m_Patches; }

    // Removes every row of Patches (and nothing else; no selection events are reported).
    void ClearPatchesList();
    // Appends a row for every patch from node onwards: groups are descended into, the obsolete
    // branch met as a child is not, a patch node's own children are never visited. The list shows
    // again when a row is added.
    void ListGroupPatches(const QTreeWidgetItem* node, const QTreeWidgetItem* obsoleteNode);
    // Column 0 takes the client width left by the other two columns.
    void ApplyColumnRule();
    // A patch page hides the list until the next row is added.
    void HideList();

    // Background of a row by its patch's marking.
    QColor RowColor(const QTreeWidgetItem* row) const;
    // The row whose check box lies at pos (viewport coordinates), made the current row; null when
    // pos is on no check box.
    QTreeWidgetItem* CheckBoxRowAt(const QPoint& pos);
    // Every row's patch and tick, in list order.
    std::vector<PatchesRowCheck> RowChecks() const;
    // Row r (counted from 0); null when there is none.
    QTreeWidgetItem* Row(int r) const;
    // Flips the tick of a row.
    static void ToggleTick(QTreeWidgetItem* row);
    // Draws the rows again in their patches' present colours.
    void Redraw();

    // The selected row's patch and the scroll position, to be shown again once the list is rebuilt.
    struct ListView {
        std::optional<int32_t> Patch;
        int Scroll = 0;
    };
    ListView SavedView() const;
    // Scrolls back and selects the row of the same patch again (reporting its selection).
    void RestoreView(const ListView& view);

    static int32_t RowPatchIndex(const QTreeWidgetItem* row);

    // While no firmware is open: a line in the empty list saying what to do, and a button that
    // opens the chooser (StartHintButton).
    void ShowStartHint(bool shown);
    QPushButton* StartHintButton() const { return m_startButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceStartHint();

    QTreeWidgetItem* MakePatchRow(const QTreeWidgetItem* node) const;
    void CollectGroupRows(const QTreeWidgetItem* node, const QTreeWidgetItem* obsoleteNode,
                          QList<QTreeWidgetItem*>& rows) const;

    const Catalogue& m_catalogue;
    ReportList* m_Patches;
    QWidget* m_startHint;
    QPushButton* m_startButton;
};

}  // namespace tessolan
