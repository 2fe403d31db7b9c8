/*
 * Decides what the page control shows for a selection in the tree or in the group list, and passes
 * mark changes on to the session. A tree node goes through ShowNode, which empties the panes and
 * hands over to the method for its kind; a list row goes through ShowRow. Both set the tabs with
 * ShowPages before filling them. CurrentPatch and CurrentRow in the shared window parts record
 * what is on show, and InvertShownMark reads them to find the patch whose mark it turns over.
 */
#include "browse_controller.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <exception>

#include "finally.h"
#include "group_page.h"
#include "icon_preview.h"
#include "options_page.h"
#include "patch_browser.h"
#include "report_list.h"
#include "session/views.h"
#include "set_controller.h"
#include "ui_text.h"

namespace tessolan {

void BrowseController::ShowPages(const PageTabs& tabs, std::optional<PageIndex> front) {
    m_sets.UpdateButtons();  // every load, failed or not, passes here
    const std::pair<PageIndex, std::optional<bool>> shown[] = {
        {kGroupPage, tabs.Group}, {kPatchPage, tabs.Patch}, {kIconPage, tabs.Icon}, {kOptionsPage, tabs.Options}};
    // Tabs to show first, so that hiding the tab in front never passes the front to one about to go.
    for (const bool visible : {true, false}) {
        for (const auto& [page, tab] : shown) {
            // An empty optional equals neither true nor false, so such a tab is skipped in both
            // passes.
            if (tab == visible) {
                m_ui.PageControl1->setTabVisible(page, visible);
            }
        }
    }
    if (front) {
        m_ui.PageControl1->setCurrentIndex(*front);
    }
}

void BrowseController::ShowNode(QTreeWidgetItem* node) {
    if (node == nullptr) {
        return;
    }
    m_ui.PageControl1->hide();
    // Shows the pages again on every way out, exceptions included; otherwise a failed load would
    // leave them hidden.
    const Finally showAgain([this] { m_ui.PageControl1->show(); });
    m_ui.Preview->ClearSurface();
    m_ui.Groups->ClearPatchesList();
    m_ui.Browser->ClearChangesList();
    m_ui.Memo1->clear();
    // Values from 0 up are patch indexes; the other kinds are named constants. A kind matched by
    // no branch leaves the panes empty and the tabs as they were.
    const int32_t kind = PatchIndexOf(node);
    if (kind == kGroupNode) {
        ShowGroup(node);
    } else if (kind >= 0 || kind == kOptionsNode) {
        ShowPatchNode(node);
    } else if (kind == kIconSetNode) {
        ShowIconSet(node);
    }
}

void BrowseController::ShowGroup(QTreeWidgetItem* node) {
    // A group is listed starting from its first child; one without children passes null.
    m_ui.Groups->ListGroupPatches(node->childCount() > 0 ? node->child(0) : nullptr, m_ui.Mirror.ObsoleteItem);
    ShowPages({.Group = true, .Patch = false, .Icon = false, .Options = false}, kGroupPage);
    m_ui.Browser->EmptyValueLabels();
    m_ui.Groups->ApplyColumnRule();
}

void BrowseController::ShowPatchNode(QTreeWidgetItem* node) {
    const bool optionsNode = PatchIndexOf(node) == kOptionsNode;
    m_ui.Options->Clear();
    m_ui.Groups->HideList();
    const bool withOptions = optionsNode || HasOptionsOf(node);
    ShowPages({.Group = false, .Patch = true, .Icon = false, .Options = withOptions},
              optionsNode ? kOptionsPage : kPatchPage);
    // An options node carries its kind instead of a patch index, so the patch is taken from the
    // node that owns it.
    const int32_t p = optionsNode ? OwnerPatchOf(node) : PatchIndexOf(node);
    if (withOptions) {
        m_ui.Options->FillOptionsList(p);
    }
    const TPatchRec& patch = m_ui.Patches.PatchRecs.at(static_cast<std::size_t>(p));
    m_ui.CurrentPatch = p;
    // No list row is on show: with -1 here InvertShownMark uses CurrentPatch.
    m_ui.CurrentRow = -1;
    m_ui.Browser->ShowPatch(p, Ui(patch.Title), Ui(patch.Version));
}

void BrowseController::ShowIconSet(QTreeWidgetItem* node) {
    // Options is not given, so that tab stays as it was.
    ShowPages({.Group = false, .Patch = false, .Icon = true}, kIconPage);
    QTreeWidgetItem* patchNode = node->parent();
    if (patchNode == nullptr) {
        return;
    }
    m_ui.Preview->LoadSet(m_ui.Patches, PatchIndexOf(patchNode), IconNoOf(node));
}

void BrowseController::ShowRow(QTreeWidgetItem* item, bool selected) {
    if (item == nullptr) {
        return;
    }
    const int32_t p = GroupPage::RowPatchIndex(item);
    // Stays false if a call below throws before setting it, and then the options list is not
    // filled.
    bool optionsVisible = false;
    try {
        m_ui.Options->Clear();
        ShowPages({.Patch = selected});
        optionsVisible = m_ui.Options->HasOptions(p);
        ShowPages({.Options = optionsVisible});
    } catch (const std::exception&) {
        // The tab updates may fail without stopping the rest.
    }
    if (!selected) {
        m_ui.Memo1->clear();
        m_ui.Browser->EmptyValueLabels();
        return;
    }
    if (optionsVisible) {
        m_ui.Options->FillOptionsList(p);
    }
    // From here on InvertShownMark takes the patch from this row, ahead of CurrentPatch.
    m_ui.CurrentRow = m_ui.Groups->Patches()->indexOfTopLevelItem(item);
    m_ui.Browser->ShowPatch(p, item->text(0), item->text(1));
}

QColor BrowseController::RowColor(QTreeWidgetItem* item) const {
    if (item == nullptr) {
        return ToQColor(kNormalColor);
    }
    try {
        return m_ui.Groups->RowColor(item);
    } catch (const std::exception&) {
        // A row whose colour cannot be found is drawn as a normal one, so no std::exception
        // reaches the caller.
        return ToQColor(kNormalColor);
    }
}

void BrowseController::SelectPatchNode(int32_t p) {
    QTreeWidgetItem* found = FindPatchItem(m_ui.Mirror, p);
    if (found == nullptr) {
        return;
    }
    m_ui.Mirror.RootItem->setExpanded(true);
    if (found->parent() != nullptr) {
        found->parent()->setExpanded(true);
    }
    // Opens everything below the node too; the steps above opened the root and the node's direct
    // parent.
    m_ui.Tree->expandRecursively(m_ui.Tree->indexFromItem(found));
    m_ui.Tree->setCurrentItem(found);
    m_ui.Tree->scrollToItem(found);
    // The list that had the focus is hidden now; the keyboard goes on with the page shown.
    m_ui.PageControl1->currentWidget()->setFocus();
}

void BrowseController::MarkFromTicks() {
    // The session's answer to the new marks decides whether the button is enabled.
    m_ui.Button2->setEnabled(m_ui.Session.MarkFromTicks(m_ui.Groups->RowChecks()));
    m_ui.Groups->Redraw();
}

void BrowseController::InvertShownMark() {
    int32_t p = m_ui.CurrentPatch;
    if (m_ui.CurrentRow >= 0) {
        QTreeWidgetItem* row = m_ui.Groups->Row(m_ui.CurrentRow);
        if (row == nullptr) {
            return;
        }
        // The tick turns over together with the mark, so that a later MarkFromTicks reads the same
        // state.
        GroupPage::ToggleTick(row);
        p = GroupPage::RowPatchIndex(row);
    }
    // The negative test must come first, since the cast would turn -1 into a huge number. With no
    // valid patch on show, no mark changes.
    if (p < 0 || static_cast<std::size_t>(p) >= m_ui.Patches.PatchRecs.size()) {
        return;
    }
    m_ui.Button2->setEnabled(m_ui.Session.InvertMark(p));
    m_ui.Browser->ShowStateLabel(p);
    m_ui.Groups->Redraw();
}

}  // namespace tessolan
