#include "selection_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <exception>
#include <utility>

#include "browse_controller.h"
#include "catalogue_loader.h"
#include "filename_edit.h"
#include "filter_controller.h"
#include "finally.h"
#include "group_page.h"
#include "main_window.h"
#include "patch_browser.h"
#include "set_controller.h"
#include "text/texts.h"
#include "tree_filter.h"
#include "ui_text.h"

namespace tessolan {

SelectionController::SelectionController(WindowParts& ui, FilterController& filter, SetController& sets,
                                         BrowseController& browse)
    : m_ui(ui), m_filter(filter), m_sets(sets), m_browse(browse), m_loader(new CatalogueLoader(&ui.Window)) {}

void SelectionController::AttachStrip() {
    m_loader->AttachStrip();
}

bool SelectionController::BuildRunning() const {
    return m_loader->Running();
}

void SelectionController::Cancel() {
    m_loader->Cancel();
}

void SelectionController::BeginStart(const QString& name) {
    if (name.isEmpty() || !QFileInfo::exists(name)) return;
    try {
        m_early = EarlySelection{name, m_ui.Session.Select(ToPath(name))};
    } catch (const std::exception&) {
        // Selected again when the window is shown, which then says why it failed.
        m_ui.Session.Clear();
        return;
    }
    // A rollback is told before its build starts, as when a file is chosen later.
    if (m_ui.Session.Recognised() && !m_early->Recovery.WorthTelling()) Build();
}

void SelectionController::Show(const QString& name) {
    if (const std::optional<EarlySelection> early = std::exchange(m_early, std::nullopt);
        early && early->Name == name) {
        Sequence(early->Name, &early->Recovery);
    } else {
        Choose(name);
    }
}

void SelectionController::Choose(const QString& name) {
    // A build still running is for the file chosen before: it is given up.
    m_loader->Cancel();
    Sequence(name, nullptr);
}

void SelectionController::Sequence(const QString& name, const RecoveryReport* early) {
    m_ui.Tree->hide();
    m_ui.PageControl1->hide();
    bool building = false;  // then the build's end shows them again
    const Finally showAgain([this, &building] {
        if (!building) {
            ShowTreeAndPages();
        }
    });
    m_ui.Edit1->setText(name);
    m_ui.FirmwarePath = name;
    m_ui.Window.setWindowTitle(DesignedTitle());

    // Nothing of the previous file may be written into the new one.
    Mirror(Catalogue{});
    m_ui.Browser->ClearChangesList();
    m_ui.Groups->ClearPatchesList();
    m_ui.Label8->clear();
    m_ui.Status->clear();
    if (early == nullptr) m_ui.Session.Clear();  // else its build is running
    m_ui.Browser->SetConflictPartners({});
    // The state label and the options page address patches by index; they must not stay on offer
    // for the emptied catalogue when no tree selection follows (unsupported file, failed build).
    m_browse.ShowPages({.Group = true, .Patch = false, .Icon = false, .Options = false}, kGroupPage);

    // Opened exclusively first: an interrupted change is undone before anything is read, and a file
    // that cannot be opened says why (the failure's box) instead of reading as unsupported.
    const QString& path = m_ui.FirmwarePath;
    const bool missing = early == nullptr && !path.isEmpty() && !QFileInfo::exists(path);
    RecoveryReport recovery;
    if (early != nullptr) {
        recovery = *early;
    } else if (!path.isEmpty() && !missing) {
        recovery = m_ui.Session.Select(ToPath(path));
    }
    if (recovery.WorthTelling()) {
        m_ui.Prompts.Warn(&m_ui.Window, FailureText(RecoveryText(recovery)));
    }
    m_ui.Groups->ShowStartHint(!m_ui.Session.Recognised());
    if (m_ui.Session.Recognised()) {
        m_ui.Label8->setText(Ui(m_ui.Session.Identity().Version));
        if (!m_loader->Running()) Build();  // the start's early build may run already
        building = true;
    } else {
        m_ui.Label8->clear();
        // No file named (a first start) is nothing to warn about; a mistyped one is not "unsupported".
        if (missing) {
            m_ui.Prompts.Warn(&m_ui.Window, QStringLiteral("Файл не найден: ") + QDir::toNativeSeparators(path));
        } else if (!path.isEmpty()) {
            m_ui.Prompts.Warn(&m_ui.Window, Ui(texts::kUnsupportedFirmware));
        }
        Mirror(Catalogue{});
    }
}

void SelectionController::Build() {
    m_loader->Start(m_ui.Session, [this](BuiltCatalogue built) { Built(std::move(built)); });
}

void SelectionController::Built(BuiltCatalogue built) {
    m_ui.Window.Guard([&] {
        // Shown again before the failure's box, as the selection sequence ends.
        const Finally showAgain([this] { ShowTreeAndPages(); });
        try {
            m_ui.Session.Adopt(std::move(built));
        } catch (...) {
            // The build leaves the root alone and selects nothing.
            Mirror(m_ui.Patches);
            throw;
        }
        ShowTree();
    });
    m_ui.Window.BuildEnded();
}

void SelectionController::Mirror(const Catalogue& catalogue) {
    m_ui.Mirror = MirrorTree(*m_ui.Tree, catalogue);
    m_filter.Forget();  // its nodes are gone
}

void SelectionController::ShowTreeAndPages() {
    m_ui.Tree->show();
    m_ui.PageControl1->show();
}

void SelectionController::ShowTree() {
    m_sets.UpdateButtons();
    m_ui.Browser->SetConflictPartners(ConflictPartners(m_ui.Session.Conflicts(), m_ui.Patches.PatchRecs.size()));
    Mirror(m_ui.Patches);
    if (m_ui.Filter->Active()) {
        m_filter.FilterNodes();
    }
    if (m_ui.Session.Recognised()) {
        m_ui.Window.setWindowTitle(QStringLiteral("Tessolan — ") + QFileInfo(m_ui.FirmwarePath).fileName());
    }
    if (m_ui.Mirror.RootItem != nullptr) {
        m_ui.Mirror.RootItem->setExpanded(true);
        m_ui.Tree->setCurrentItem(m_ui.Mirror.RootItem);
    }
}

void SelectionController::ShowCatalogue(Catalogue catalogue, const QString& firmwarePath, const std::string& version) {
    m_loader->Cancel();
    m_ui.Edit1->setText(firmwarePath);
    m_ui.FirmwarePath = firmwarePath;
    m_ui.Groups->ClearPatchesList();
    m_ui.Browser->ClearChangesList();
    m_ui.Session.Show(std::move(catalogue), ToPath(firmwarePath), version);
    m_ui.Groups->ShowStartHint(false);
    m_ui.Label8->setText(Ui(version));
    m_ui.Window.Guard([&] { ShowTree(); });
}

}  // namespace tessolan
