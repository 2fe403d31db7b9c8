/*
 * Turns control signals and window events into short handlers that pass the work to the
 * controllers sharing m_ui, while Guard shows an exception that escapes a handler's steps in an
 * error box. The constructor makes the controllers, may begin the start firmware's build, and only
 * then makes and wires the controls. Start runs the show handler once, before show() or from the
 * first showEvent. Activation work that meets a running build waits for BuildEnded. The splitter's
 * position and its share of the width are kept apart, so resizing the window leaves the chosen
 * position as it was.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "about_form.h"
#include "filename_edit.h"
#include "filter_controller.h"
#include "group_page.h"
#include "history_controller.h"
#include "icon_preview.h"
#include "mouse_label.h"
#include "options_page.h"
#include "patch_browser.h"
#include "report_list.h"
#include "selection_controller.h"
#include "settings_controller.h"
#include "tree_filter.h"
#include "ui_text.h"
#include "write_controller.h"

namespace tessolan {

TForm1::TForm1(std::filesystem::path appDir, UserPrompts& prompts, QWidget* parent)
    : TForm1(std::move(appDir), prompts, parent, nullptr) {}

TForm1::TForm1(std::filesystem::path appDir, UserPrompts& prompts, const WindowStart& start)
    : TForm1(std::move(appDir), prompts, nullptr, &start) {}

// Members are made in the order the header declares them, and the controllers take references to
// earlier ones, so moving a declaration there can hand a controller one that does not exist yet.
// The settings folder falls back to m_ui.AppDir, since appDir itself has been moved from by then.
TForm1::TForm1(std::filesystem::path appDir, UserPrompts& prompts, QWidget* parent, const WindowStart* start)
    : QWidget(parent), m_ui(*this, std::move(appDir), prompts), m_filter(std::make_unique<FilterController>(m_ui)),
      m_writes(std::make_unique<WriteController>(m_ui, *m_filter)),
      m_sets(std::make_unique<SetController>(m_ui, *m_writes)),
      m_browse(std::make_unique<BrowseController>(m_ui, *m_sets)),
      m_history(std::make_unique<HistoryController>(m_ui, *m_writes)),
      m_selection(std::make_unique<SelectionController>(m_ui, *m_filter, *m_sets, *m_browse)),
      m_settings(std::make_unique<SettingsController>(
          m_ui, *m_selection, *m_browse,
          start != nullptr && !start->SettingsDir.empty() ? start->SettingsDir : m_ui.AppDir,
          start != nullptr ? start->Firmware : QString())) {
    setObjectName(QStringLiteral("Form1"));
    // Making the controls takes about as long as a fifth of a large build: the build goes first.
    if (start != nullptr) m_selection->BeginStart(m_settings->StartFileName());
    // The layout comes before the wiring, which connects to the controls through m_ui.
    BuildLayout();
    m_selection->AttachStrip();
    WireEvents();
    WireKeys();
    m_ui.Groups->ShowStartHint(true);  // until a firmware is open
}

// Cancels while the controllers and m_ui are all still alive; the members then go in reverse order
// of declaration, m_settings first and m_ui last.
TForm1::~TForm1() {
    m_selection->Cancel();
}

bool TForm1::BuildRunning() const {
    return m_selection->BuildRunning();
}

// Handlers that do work run inside Guard. The two row colour callbacks return a value and are
// therefore set without it.
void TForm1::WireEvents() {
    connect(m_ui.abcBiSplit1, &QSplitter::splitterMoved, this,
            [this](int pos, int) { Guard([&] { abcBiSplit1SplitMoveH(pos); }); });
    connect(m_ui.Edit1, &TFilenameEdit::AfterDialog, this,
            [this](const QString& name) { Guard([&] { Edit1AfterDialog(name); }); });
    connect(m_ui.Tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { Guard([&] { TreeChange(current); }); });
    ReportList* patches = m_ui.Groups->Patches();
    connect(patches, &ReportList::RowSelected, this,
            [this](QTreeWidgetItem* item, bool selected) { Guard([&] { PatchesSelectItem(item, selected); }); });
    patches->SetRowColor([this](QTreeWidgetItem* item) { return std::optional<QColor>(PatchesCustomDrawItem(item)); });
    connect(patches, &ReportList::DoubleClicked, this, [this] { Guard([&] { PatchesDblClick(); }); });
    connect(patches, &ReportList::MouseReleased, this, [this](const QPoint& pos) { Guard([&] { ListMouseUp(pos); }); });
    connect(m_ui.Browser, &PatchBrowser::ConflictChosen, this, [this](int32_t p) { Guard([&] { ConflictClick(p); }); });
    connect(m_ui.Browser->label11(), &TabcMouseLabel::clicked, this, [this] { Guard([&] { label11Click(); }); });
    connect(m_ui.Button2, &QPushButton::clicked, this, [this] { Guard([&] { Button2Click(); }); });
    connect(m_ui.Preview->Button4(), &QPushButton::clicked, this, [this] { Guard([&] { Button4Click(); }); });
    connect(m_ui.Preview->Button5(), &QPushButton::clicked, this, [this] { Guard([&] { Button5Click(); }); });
    connect(m_ui.Options->ListO(), &ReportList::RowSelected, this,
            [this](QTreeWidgetItem* item, bool selected) { Guard([&] { ListOSelectItem(item, selected); }); });
    m_ui.Options->ListO()->SetRowColor([this](QTreeWidgetItem* item) { return ListOCustomDrawItem(item); });
    // activated comes only when the user picks an entry, not when the program sets the index.
    connect(m_ui.Options->ComboBox1(), &QComboBox::activated, this, [this](int) { Guard([&] { ComboBox1Change(); }); });
    connect(m_ui.Options->Button6(), &QPushButton::clicked, this, [this] { Guard([&] { Button6Click(); }); });
    connect(m_ui.Button1, &QPushButton::clicked, this, [this] { Guard([&] { Button1Click(); }); });
    connect(m_ui.Button3, &QPushButton::clicked, this, [this] { Guard([&] { Button3Click(); }); });
    connect(m_ui.Groups->StartHintButton(), &QPushButton::clicked, m_ui.Edit1, &TFilenameEdit::Browse);
    connect(patches, &ReportList::TickedByKey, this, [this] { Guard([&] { PatchesTickedByKey(); }); });
    // Help events for the rows arrive at the tree's viewport, not at the tree itself.
    m_ui.Tree->viewport()->installEventFilter(this);
    connect(m_ui.Filter, &FilterBar::Changed, this, [this] { Guard([&] { FilterChange(); }); });
    connect(m_ui.SaveSet, &QPushButton::clicked, this, [this] { Guard([&] { SaveSetClick(); }); });
    connect(m_ui.ApplySet, &QPushButton::clicked, this, [this] { Guard([&] { ApplySetClick(); }); });
    connect(m_ui.History, &QPushButton::clicked, this, [this] { Guard([&] { HistoryClick(); }); });
}

// Qt does not support exceptions passing through its signal and event delivery, so they end here.
// What the steps did before failing stays done, and the caller carries on as after a success.
void TForm1::Guard(const std::function<void()>& steps) {
    try {
        steps();
    } catch (const std::exception& e) {
        m_ui.Prompts.Error(this, FailureText(e.what()));
    } catch (...) {
        m_ui.Prompts.Error(this, QStringLiteral("Unknown failure"));
    }
}

// ---- Window events ----

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_shown = true;
    // Does nothing when Start was already called before show().
    Start();
    if (m_ui.Held.Holding()) {
        // Once the window is on the screen, so that the messages show over it.
        QTimer::singleShot(0, this, [this] { m_ui.Held.Release(this); });
    }
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && m_ui.abcBiSplit1 != nullptr) {
        FitMinimumHeight();
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown && !m_inActivate) {
        // The build's failure box comes first, as it would if the build had run right there.
        if (BuildRunning()) {
            // Several activations during one build merge into this one flag.
            m_activateAfterBuild = true;
            return;
        }
        Activate();
    }
}

void TForm1::Activate() {
    // The About dialog of the first activation re-activates the window when it closes; that
    // activation must not ask again before Showed is written.
    if (m_inActivate) return;
    m_inActivate = true;
    Guard([&] { FormActivate(); });
    m_inActivate = false;
}

// The flag is cleared even when the window is no longer active; the activation is then dropped,
// and the next one arrives through changeEvent.
void TForm1::BuildEnded() {
    if (std::exchange(m_activateAfterBuild, false) && isActiveWindow()) Activate();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_closed) {
        // Set before the steps run, so a further close event, even one that arrives during
        // FormClose, does not repeat them. A failure in them is shown, and the window still
        // closes.
        m_closed = true;
        Guard([&] { FormClose(); });
    }
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panes are placed first, so that FormResize measures the strip after the bar has moved.
    KeepPaneProportion();
    Guard([&] { FormResize(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui.Tree->viewport() && ShowElidedTextTip(m_ui.Tree, event)) {
        return true;
    }
    // The field follows its strip's width whenever the strip changes, whatever moved it.
    if (watched == m_ui.Panel1 && event->type() == QEvent::Resize) {
        FormResize();
    }
    // The field's edit takes drops itself; a dropped file is chosen, not typed in as its address.
    if (watched == m_ui.Edit1->LineEdit() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        // Exactly one local file is taken over; several files, a web address or plain text go on
        // to the edit's own handling.
        if (urls.size() == 1 && urls.front().isLocalFile()) {
            if (event->type() == QEvent::Drop) {
                dropEvent(drop);
            } else {
                // Qt delivers the drop only where the drag before it was accepted.
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Start-up, settings and the splitter ----

void TForm1::Start() {
    if (std::exchange(m_started, true)) return;
    // Only a call ahead of show() holds messages back; within showEvent the window already counts
    // as visible. showEvent releases what was held.
    if (!isVisible()) m_ui.Held.Hold();
    ensurePolished();  // the style's sizes, before the least height and the placement use them
    FitMinimumHeight();
    Guard([&] { FormShow(); });
}

void TForm1::FormShow() {
    m_settings->Show();
}

void TForm1::FormActivate() {
    m_settings->AboutOnce();
}

void TForm1::FormClose() {
    m_settings->Close();
}

// The field stays 16 pixels narrower than its strip: a strip of 224 gives a field of 208.
void TForm1::FormResize() {
    m_ui.Edit1->resize(m_ui.Panel1->width() - 16, m_ui.Edit1->height());
}

void TForm1::SetSplitterPosition(int position) {
    if (position == m_splitPos) {
        return;
    }
    QSplitter* splitter = m_ui.abcBiSplit1;
    // With a splitter 804 wide, a handle of 4 and position 224, the panes get 224 and 576.
    splitter->setSizes({position, std::max(0, splitter->width() - splitter->handleWidth() - position)});
    // The splitter keeps the left pane within its limits; the reaction sees where the bar went.
    const QList<int> sizes = splitter->sizes();
    // setSizes does not emit splitterMoved, so the reaction is called by hand. Before the splitter
    // has a width its sizes say nothing, and the requested position is used.
    abcBiSplit1SplitMoveH(sizes.isEmpty() || splitter->width() <= 0 ? position : sizes.front());
}

// Computes the left pane from the stored share, not from the last sizes, so rounding does not add
// up over many resizes: a share of 0.28 and a total of 1000 give 280. A share of 0 leaves the
// splitter alone.
void TForm1::KeepPaneProportion() {
    const int total = width() - m_ui.abcBiSplit1->handleWidth();
    if (m_splitShare <= 0 || total <= 0) {
        return;
    }
    const int left = static_cast<int>(std::lround(m_splitShare * total));
    m_ui.abcBiSplit1->setSizes({left, std::max(0, total - left)});
}

// Runs for the user's drags and for SetSplitterPosition. It stores both the position and the
// share: 224 of a total of 800 is 0.28.
void TForm1::abcBiSplit1SplitMoveH(int position) {
    m_splitPos = position;
    // The window's width now, as the splitter's may not have followed it yet.
    const int total = width() - m_ui.abcBiSplit1->handleWidth();
    m_splitShare = total > 0 ? static_cast<double>(position) / total : 0;
    FormResize();
    // Leaves 320 pixels beside the left pane, handle included: position 224 makes the least width
    // 544.
    setMinimumWidth(position + 320);
    m_settings->KeepSplitterPosition(position);
}

// ---- Choosing a firmware, the filter, writes, sets and the history ----

void TForm1::Edit1AfterDialog(const QString& name) {
    m_selection->Choose(name);
}

void TForm1::ShowCatalogue(Catalogue catalogue, const QString& firmwarePath, const std::string& version) {
    m_selection->ShowCatalogue(std::move(catalogue), firmwarePath, version);
}

void TForm1::FilterChange() {
    m_filter->Change();
}

void TForm1::Button2Click() {
    m_writes->Apply();
}

void TForm1::Button6Click() {
    m_writes->WriteOptions();
}

void TForm1::SaveSetClick() {
    m_sets->Save();
}

void TForm1::ApplySetClick() {
    m_sets->Apply();
}

void TForm1::HistoryClick() {
    m_history->Open();
}

// ---- The tree, the group list and the ticks ----

void TForm1::TreeChange(QTreeWidgetItem* node) {
    m_browse->ShowNode(node);
}

void TForm1::PatchesSelectItem(QTreeWidgetItem* item, bool selected) {
    m_browse->ShowRow(item, selected);
}

QColor TForm1::PatchesCustomDrawItem(QTreeWidgetItem* item) {
    return m_browse->RowColor(item);
}

void TForm1::PatchesDblClick() {
    if (QTreeWidgetItem* row = m_ui.Groups->Patches()->SelectedRow())
        m_browse->SelectPatchNode(GroupPage::RowPatchIndex(row));
}

void TForm1::ConflictClick(int32_t p) {
    m_browse->SelectPatchNode(p);
}

// A release elsewhere on the list changes no tick, so the marks are re-read only over a check box.
void TForm1::ListMouseUp(const QPoint& pos) {
    if (m_ui.Groups->CheckBoxRowAt(pos) != nullptr) m_browse->MarkFromTicks();
}

void TForm1::PatchesTickedByKey() {
    m_browse->MarkFromTicks();
}

void TForm1::label11Click() {
    m_browse->InvertShownMark();
}

// ---- The icon preview and the options page ----

void TForm1::Button4Click() {
    m_ui.Preview->DrawIcon();
}

void TForm1::Button5Click() {
    m_ui.Preview->StepBack();
}

void TForm1::ListOSelectItem(QTreeWidgetItem* item, bool selected) {
    m_ui.Options->SelectItem(item, selected);
}

std::optional<QColor> TForm1::ListOCustomDrawItem(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return std::nullopt;
    }
    // A failure means no colour for the row instead of an error box, unlike in the handlers run by
    // Guard.
    try {
        return m_ui.Options->RowColor(item);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TForm1::ComboBox1Change() {
    m_ui.Options->ComboChange();
    m_ui.Options->Redraw();
}

// ---- The window's own commands ----

void TForm1::Button1Click() {
    // Goes through closeEvent, so FormClose runs just as for the window's own close button.
    close();
}

void TForm1::Button3Click() {
    // The dialog lives on the stack, so RunDialog must be done with it when it returns.
    TAboutForm about(this);
    m_ui.Prompts.RunDialog(about);
}

}  // namespace tessolan
