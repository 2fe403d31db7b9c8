#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <cstdint>
#include <string>
#include <string_view>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessolan {

struct Catalogue;
struct TPatchRec;
class ReportList;
class TabcMouseLabel;

// Row backgrounds of the group list (the options list shares the first two).
inline const QColor InstalledColor{0xEE, 0xFF, 0xEE};
inline const QColor PendingColor{0xFF, 0xCC, 0xCC};
inline const QColor NormalColor{0xF3, 0xF3, 0xF3};

// Item data role of the patch index carried by rows of the group list and of the options list.
inline constexpr int kRowPatchIndexRole = Qt::UserRole + 10;

// A patch description for the description box: "\n" becomes a line break, "&gt;", "&apos;" and
// "&quot;" become their characters; every other sequence stays as written.
std::string DecodeDescription(std::string_view description);

// "0x" and the offset in upper-case hexadecimal without leading zeros.
QString OffsetText(int32_t offset);

// The group list and the patch page: what a group or a patch shows.
class PatchBrowser {
public:
    struct Widgets {
        ReportList* Patches;
        QTreeWidget* List;
        QPlainTextEdit* Memo1;
        QLabel* Label4;
        QLabel* Label6;
        TabcMouseLabel* label11;
        QLabel* Label7;
    };

    PatchBrowser(const Widgets& widgets, const Catalogue& catalogue);

    // Removes every row of Patches (and nothing else; no selection events are reported).
    void ClearPatchesList();
    // Appends a row for the patch node (its column rule applied by ListGroupPatches' caller).
    void AddPatchItem(const QTreeWidgetItem* node);
    // Appends a row for every patch from node onwards: groups are descended into, the obsolete
    // branch met as a child is not, a patch node's own children are never visited.
    void ListGroupPatches(const QTreeWidgetItem* node, const QTreeWidgetItem* obsoleteNode);
    // Column 0 takes the client width left by the other two columns.
    void ApplyColumnRule();

    // The state label's text and colour for patch p.
    void ShowStateLabel(int32_t p);
    // The changes list for patch p: the first data block's changes, then each resource pack's.
    void FillChangesList(int32_t p);
    // The description box, the value labels, the state label and the changes list for patch p.
    void ShowPatch(int32_t p, const QString& title, const QString& version);
    void EmptyValueLabels();

    // Background of a row of Patches by its patch's flags.
    QColor RowColor(const QTreeWidgetItem* row) const;

    static int32_t RowPatchIndex(const QTreeWidgetItem* row);

private:
    const TPatchRec& Patch(int32_t p) const;
    QTreeWidgetItem* MakePatchRow(const QTreeWidgetItem* node) const;
    void CollectGroupRows(const QTreeWidgetItem* node, const QTreeWidgetItem* obsoleteNode,
                          QList<QTreeWidgetItem*>& rows) const;

    Widgets m_w;
    const Catalogue& m_catalogue;
    QIcon m_packIcon;
};

}  // namespace tessolan
