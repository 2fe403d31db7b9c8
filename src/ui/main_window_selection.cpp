// The selection sequence: a chosen firmware is recognised, its catalogue is built behind the shown
// window, and the tree and pages follow once the build has ended.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <exception>
#include <utility>

#include "catalogue_loader.h"
#include "filename_edit.h"
#include "finally.h"
#include "group_page.h"
#include "main_window.h"
#include "patch_browser.h"
#include "text/texts.h"
#include "tree_filter.h"
#include "ui_text.h"
#include "user_prompts.h"

namespace tessolan {

void TForm1::Edit1AfterDialog(const QString& name) {
    // A build still running is for the file chosen before: it is given up.
    m_loader->Cancel();
    SelectionSequence(name, nullptr);
}

void TForm1::SelectionSequence(const QString& name, const RecoveryReport* early) {
    m_Tree->hide();
    m_PageControl1->hide();
    bool building = false;  // then the build's end shows them again
    const Finally showAgain([this, &building] {
        if (!building) {
            ShowTreeAndPages();
        }
    });
    m_Edit1->setText(name);
    m_firmwarePath = name;
    setWindowTitle(DesignedTitle());

    // Nothing of the previous file may be written into the new one.
    Mirror(Catalogue{});
    m_browser->ClearChangesList();
    m_groups->ClearPatchesList();
    m_Label8->clear();
    m_status->clear();
    if (early == nullptr) m_session.Clear();  // else its build is running
    m_browser->SetConflictPartners({});
    // The state label and the options page address patches by index; they must not stay on offer
    // for the emptied catalogue when no tree selection follows (unsupported file, failed build).
    ShowPages({.Group = true, .Patch = false, .Icon = false, .Options = false}, kGroupPage);

    // Opened exclusively first: an interrupted change is undone before anything is read, and a file
    // that cannot be opened says why (the failure's box) instead of reading as unsupported.
    const bool missing = early == nullptr && !m_firmwarePath.isEmpty() && !QFileInfo::exists(m_firmwarePath);
    RecoveryReport recovery;
    if (early != nullptr) {
        recovery = *early;
    } else if (!m_firmwarePath.isEmpty() && !missing) {
        recovery = m_session.Select(ToPath(m_firmwarePath));
    }
    if (recovery.WorthTelling()) {
        m_prompts.Warn(this, FailureText(RecoveryText(recovery)));
    }
    m_groups->ShowStartHint(!m_session.Recognised());
    if (m_session.Recognised()) {
        m_Label8->setText(Ui(m_session.Identity().Version));
        if (!m_loader->Running()) BuildCatalogue();  // the start's early build may run already
        building = true;
    } else {
        m_Label8->clear();
        // No file named (a first start) is nothing to warn about; a mistyped one is not "unsupported".
        if (missing) {
            m_prompts.Warn(this, QStringLiteral("Файл не найден: ") + QDir::toNativeSeparators(m_firmwarePath));
        } else if (!m_firmwarePath.isEmpty()) {
            m_prompts.Warn(this, Ui(texts::kUnsupportedFirmware));
        }
        Mirror(Catalogue{});
    }
}

void TForm1::BuildCatalogue() {
    m_loader->Start(m_session, [this](BuiltCatalogue built) { CatalogueBuilt(std::move(built)); });
}

void TForm1::CatalogueBuilt(BuiltCatalogue built) {
    Guard([&] {
        // Shown again before the failure's box, as the selection sequence ends.
        const Finally showAgain([this] { ShowTreeAndPages(); });
        try {
            m_session.Adopt(std::move(built));
        } catch (...) {
            // The build leaves the root alone and selects nothing.
            Mirror(m_catalogue);
            throw;
        }
        ShowTree();
    });
    if (std::exchange(m_activateAfterBuild, false) && isActiveWindow() && !m_inActivate) {
        m_inActivate = true;
        Guard([&] { FormActivate(); });
        m_inActivate = false;
    }
}

void TForm1::Mirror(const Catalogue& catalogue) {
    m_mirror = MirrorTree(*m_Tree, catalogue);
    m_beforeSearch.reset();  // its nodes are gone
}

void TForm1::ShowTreeAndPages() {
    m_Tree->show();
    m_PageControl1->show();
}

void TForm1::ShowTree() {
    UpdateSetButtons();
    m_browser->SetConflictPartners(ConflictPartners(m_session.Conflicts(), m_catalogue.PatchRecs.size()));
    Mirror(m_catalogue);
    if (m_filterBar->Active()) {
        FilterTreeNodes();
    }
    if (m_session.Recognised()) {
        setWindowTitle(QStringLiteral("Tessolan — ") + QFileInfo(m_firmwarePath).fileName());
    }
    if (m_mirror.RootItem != nullptr) {
        m_mirror.RootItem->setExpanded(true);
        m_Tree->setCurrentItem(m_mirror.RootItem);
    }
}

void TForm1::ShowCatalogue(Catalogue catalogue, const QString& firmwarePath, const std::string& version) {
    m_loader->Cancel();
    m_Edit1->setText(firmwarePath);
    m_firmwarePath = firmwarePath;
    m_groups->ClearPatchesList();
    m_browser->ClearChangesList();
    m_session.Show(std::move(catalogue), ToPath(firmwarePath), version);
    m_groups->ShowStartHint(false);
    m_Label8->setText(Ui(version));
    Guard([&] { ShowTree(); });
}

}  // namespace tessolan
