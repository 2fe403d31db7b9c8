#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

#include "window_parts.h"

class QPoint;
class QTreeWidgetItem;

namespace tessolan {

class SetController;

// Indexes of the four pages of PageControl1.
enum PageIndex : int { kGroupPage = 0, kPatchPage = 1, kIconPage = 2, kOptionsPage = 3 };

// Which tabs of PageControl1 a selection shows (true) or hides (false); an empty entry leaves the
// tab as it is.
struct PageTabs {
    std::optional<bool> Group = std::nullopt;
    std::optional<bool> Patch = std::nullopt;
    std::optional<bool> Icon = std::nullopt;
    std::optional<bool> Options = std::nullopt;
};

// Browsing the catalogue: which pages a node of the tree or a row of the group list shows and what
// they show, the way from a row or a conflict to its patch's node, and the marks the ticks set.
class BrowseController {
public:
    BrowseController(WindowParts& ui, SetController& sets) : m_ui(ui), m_sets(sets) {}

    // Shows and hides the tabs, then brings front (when given) to the front.
    void ShowPages(const PageTabs& tabs, std::optional<PageIndex> front = std::nullopt);
    // The pages for a node of the tree: a group, a patch, its options or one of its icon sets.
    void ShowNode(QTreeWidgetItem* node);
    // A row of the group list selected (or no longer).
    void ShowRow(QTreeWidgetItem* item, bool selected);
    // A row's background: its patch's state and mark.
    QColor RowColor(QTreeWidgetItem* item) const;
    // Opens the tree down to patch p's node and selects it.
    void SelectPatchNode(int32_t p);
    // The marks follow the ticks of the group list.
    void MarkFromTicks();
    // The state label clicked: the mark of the patch it tells about turns over.
    void InvertShownMark();

private:
    void ShowGroup(QTreeWidgetItem* node);
    void ShowPatchNode(QTreeWidgetItem* node);
    void ShowIconSet(QTreeWidgetItem* node);

    WindowParts& m_ui;
    SetController& m_sets;
};

}  // namespace tessolan
