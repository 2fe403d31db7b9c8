#include "main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "about_form.h"
#include "action_status.h"
#include "catalogue_loader.h"
#include "filename_edit.h"
#include "finally.h"
#include "group_page.h"
#include "icon_preview.h"
#include "mouse_label.h"
#include "operations/apply.h"
#include "operations/marking.h"
#include "options_page.h"
#include "patch_browser.h"
#include "prompt_questions.h"
#include "report_list.h"
#include "settings/settings_file.h"
#include "text/text_utils.h"
#include "text/texts.h"
#include "tree_filter.h"
#include "ui_text.h"
#include "user_prompts.h"
#include "window_placement.h"

namespace tessolan {

namespace {

constexpr const char* kSection = "Settings";

// A path from the settings: this program stores UTF-8, older settings files Windows-1251.
QString PathSetting(const std::string& stored) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(stored));
    return utf8.hasError() ? Ui(stored) : text;
}

// A path for the settings. On Windows, as the programs this one replaces, in the ANSI code page
// (Windows-1251) when every character fits, so that they read it too; elsewhere, and for a path
// with other characters, UTF-8 keeps it whole.
std::string PathForSetting(const QString& path) {
    std::string utf8 = path.toStdString();
#ifdef _WIN32
    std::string ansi = Utf8ToCp1251(utf8);
    if (Cp1251ToUtf8(ansi) == utf8) {
        return ansi;
    }
#endif
    return utf8;
}

}  // namespace

TForm1::TForm1(std::filesystem::path appDir, UserPrompts& prompts, QWidget* parent)
    : TForm1(std::move(appDir), prompts, parent, nullptr) {}

TForm1::TForm1(std::filesystem::path appDir, UserPrompts& prompts, const WindowStart& start)
    : TForm1(std::move(appDir), prompts, nullptr, &start) {}

TForm1::TForm1(std::filesystem::path appDir, UserPrompts& prompts, QWidget* parent, const WindowStart* start)
    : QWidget(parent), m_appDir(std::move(appDir)), m_settingsDir(m_appDir), m_heldPrompts(prompts),
      m_prompts(m_heldPrompts), m_session(SessionFolders::In(m_appDir), FileHold::PerAction),
      m_catalogue(m_session.Patches()) {
    m_session.SetInteractive(true);
    setObjectName(QStringLiteral("Form1"));
    m_loader = new CatalogueLoader(this);
    if (start != nullptr) {
        if (!start->SettingsDir.empty()) m_settingsDir = start->SettingsDir;
        m_startFirmware = start->Firmware;
        // Making the controls takes about as long as a fifth of a large build: the build goes first.
        BeginStartSelection();
    }
    BuildLayout();
    m_loader->AttachStrip();
    WireEvents();
    WireKeys();
    m_groups->ShowStartHint(true);  // until a firmware is open
}

TForm1::~TForm1() {
    m_loader->Cancel();
}

bool TForm1::BuildRunning() const {
    return m_loader->Running();
}

void TForm1::WireEvents() {
    connect(m_abcBiSplit1, &QSplitter::splitterMoved, this,
            [this](int pos, int) { Guard([&] { abcBiSplit1SplitMoveH(pos); }); });
    connect(m_Edit1, &TFilenameEdit::AfterDialog, this,
            [this](const QString& name) { Guard([&] { Edit1AfterDialog(name); }); });
    connect(m_Tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { Guard([&] { TreeChange(current); }); });
    ReportList* patches = m_groups->Patches();
    connect(patches, &ReportList::RowSelected, this,
            [this](QTreeWidgetItem* item, bool selected) { Guard([&] { PatchesSelectItem(item, selected); }); });
    patches->SetRowColor([this](QTreeWidgetItem* item) { return std::optional<QColor>(PatchesCustomDrawItem(item)); });
    connect(patches, &ReportList::DoubleClicked, this, [this] { Guard([&] { PatchesDblClick(); }); });
    connect(patches, &ReportList::MouseReleased, this, [this](const QPoint& pos) { Guard([&] { ListMouseUp(pos); }); });
    connect(m_browser, &PatchBrowser::ConflictChosen, this, [this](int32_t p) { Guard([&] { ConflictClick(p); }); });
    connect(m_browser->label11(), &TabcMouseLabel::clicked, this, [this] { Guard([&] { label11Click(); }); });
    connect(m_Button2, &QPushButton::clicked, this, [this] { Guard([&] { Button2Click(); }); });
    connect(m_preview->Button4(), &QPushButton::clicked, this, [this] { Guard([&] { Button4Click(); }); });
    connect(m_preview->Button5(), &QPushButton::clicked, this, [this] { Guard([&] { Button5Click(); }); });
    connect(m_options->ListO(), &ReportList::RowSelected, this,
            [this](QTreeWidgetItem* item, bool selected) { Guard([&] { ListOSelectItem(item, selected); }); });
    m_options->ListO()->SetRowColor([this](QTreeWidgetItem* item) { return ListOCustomDrawItem(item); });
    connect(m_options->ComboBox1(), &QComboBox::activated, this, [this](int) { Guard([&] { ComboBox1Change(); }); });
    connect(m_options->Button6(), &QPushButton::clicked, this, [this] { Guard([&] { Button6Click(); }); });
    connect(m_Button1, &QPushButton::clicked, this, [this] { Guard([&] { Button1Click(); }); });
    connect(m_Button3, &QPushButton::clicked, this, [this] { Guard([&] { Button3Click(); }); });
    connect(m_groups->StartHintButton(), &QPushButton::clicked, m_Edit1, &TFilenameEdit::Browse);
    connect(patches, &ReportList::TickedByKey, this, [this] { Guard([&] { PatchesTickedByKey(); }); });
    m_Tree->viewport()->installEventFilter(this);
    connect(m_filterBar, &FilterBar::Changed, this, [this] { Guard([&] { FilterChange(); }); });
    connect(m_saveSet, &QPushButton::clicked, this, [this] { Guard([&] { SaveSetClick(); }); });
    connect(m_applySet, &QPushButton::clicked, this, [this] { Guard([&] { ApplySetClick(); }); });
    connect(m_history, &QPushButton::clicked, this, [this] { Guard([&] { HistoryClick(); }); });
}

void TForm1::Guard(const std::function<void()>& steps) {
    try {
        steps();
    } catch (const std::exception& e) {
        m_prompts.Error(this, FailureText(e.what()));
    } catch (...) {
        m_prompts.Error(this, QStringLiteral("Unknown failure"));
    }
}

// ---- Window events ----

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_shown = true;
    Start();
    if (m_heldPrompts.Holding()) {
        // Once the window is on the screen, so that the messages show over it.
        QTimer::singleShot(0, this, [this] { m_heldPrompts.Release(this); });
    }
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && m_abcBiSplit1 != nullptr) {
        FitMinimumHeight();
    }
    // The About dialog of the first activation re-activates the window when it closes; that
    // activation must not ask again before Showed is written.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown && !m_inActivate) {
        // The build's failure box comes first, as it would if the build had run right there.
        if (BuildRunning()) {
            m_activateAfterBuild = true;
            return;
        }
        m_inActivate = true;
        Guard([&] { FormActivate(); });
        m_inActivate = false;
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_closed) {
        m_closed = true;
        Guard([&] { FormClose(); });
    }
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    KeepPaneProportion();
    Guard([&] { FormResize(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Tree->viewport() && ShowElidedTextTip(m_Tree, event)) {
        return true;
    }
    // The field follows its strip's width whenever the strip changes, whatever moved it.
    if (watched == m_Panel1 && event->type() == QEvent::Resize) {
        m_Edit1->resize(m_Panel1->width() - 16, m_Edit1->height());
    }
    // The field's edit takes drops itself; a dropped file is chosen, not typed in as its address.
    if (watched == m_Edit1->LineEdit() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (urls.size() == 1 && urls.front().isLocalFile()) {
            if (event->type() == QEvent::Drop) {
                dropEvent(drop);
            } else {
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Start-up, settings and firmware selection ----

void TForm1::Start() {
    if (std::exchange(m_started, true)) return;
    if (!isVisible()) m_heldPrompts.Hold();
    ensurePolished();  // the style's sizes, before the least height and the placement use them
    FitMinimumHeight();
    Guard([&] { FormShow(); });
}

void TForm1::FormShow() {
    ShowPages({.Icon = false});
    m_iniFile = std::make_unique<IniFile>(m_settingsDir / "Tessolan.ini");
    const std::optional<bool> history = m_iniFile->ReadSwitch(kSection, "History", true);
    m_session.SetHistory({history.value_or(true), "tessolan " TESSOLAN_VERSION});
    if (!history)
        m_prompts.Warn(this, QStringLiteral("В Tessolan.ini значение History=%1 непонятно (ожидается 0 или 1, "
                                            "false или true, no или yes, off или on); история остаётся включённой.")
                                 .arg(Ui(m_iniFile->ReadString(kSection, "History", ""))));
    if (const std::optional<WindowPlacement> placement = ReadWindowPlacement(*m_iniFile)) {
        RestorePlacement(*this, *placement);
    }
    m_lastBinStored = m_iniFile->ReadString(kSection, "LastBin", "");
    m_lastBinShown = PathSetting(m_lastBinStored);
    // A file given at start is the one to open; closing then stores it as LastBin.
    m_Edit1->setText(StartFileName(*m_iniFile));
    // A refused settings write here is reported, and the start-up goes on to load the firmware.
    Guard([&] { SetSplitterPosition(m_iniFile->ReadInteger(kSection, "SplitHPos", 225)); });
    if (const std::optional<EarlySelection> early = std::exchange(m_early, std::nullopt);
        early && early->Name == m_Edit1->text()) {
        SelectionSequence(early->Name, &early->Recovery);
    } else {
        Edit1AfterDialog(m_Edit1->text());
    }
    if (m_Edit1->text().isEmpty()) {
        m_Edit1->LineEdit()->setFocus();  // a first start: the file is the first thing to give
    }
}

QString TForm1::StartFileName(const IniFile& settings) const {
    return m_startFirmware.isEmpty() ? PathSetting(settings.ReadString(kSection, "LastBin", "")) : m_startFirmware;
}

void TForm1::BeginStartSelection() {
    const QString name = StartFileName(IniFile(m_settingsDir / "Tessolan.ini"));
    if (name.isEmpty() || !QFileInfo::exists(name)) return;
    try {
        m_early = EarlySelection{name, m_session.Select(ToPath(name))};
    } catch (const std::exception&) {
        // Selected again when the window is shown, which then says why it failed.
        m_session.Clear();
        return;
    }
    // A rollback is told before its build starts, as when a file is chosen later.
    if (m_session.Recognised() && !m_early->Recovery.WorthTelling()) BuildCatalogue();
}

void TForm1::FormActivate() {
    if (!m_iniFile || m_iniFile->ReadBool(kSection, "Showed", false)) {
        return;
    }
    Button3Click();
    m_iniFile->WriteBool(kSection, "Showed", true);
}

void TForm1::FormClose() {
    if (!m_iniFile) {
        return;
    }
    const QString field = m_Edit1->text();
    m_iniFile->WriteString(kSection, "LastBin", field == m_lastBinShown ? m_lastBinStored : PathForSetting(field));
    WriteWindowPlacement(*m_iniFile, PlacementOf(*this));
    m_iniFile.reset();
}

void TForm1::FormResize() {
    m_Edit1->resize(m_Panel1->width() - 16, m_Edit1->height());
}

int TForm1::SplitterPosition() const {
    return m_splitPos;
}

void TForm1::SetSplitterPosition(int position) {
    if (position == m_splitPos) {
        return;
    }
    const int total = m_abcBiSplit1->width() - m_abcBiSplit1->handleWidth();
    m_abcBiSplit1->setSizes({position, std::max(0, total - position)});
    // The splitter keeps the left pane within its limits; the reaction sees where the bar went.
    const QList<int> sizes = m_abcBiSplit1->sizes();
    abcBiSplit1SplitMoveH(sizes.isEmpty() || m_abcBiSplit1->width() <= 0 ? position : sizes.front());
}

void TForm1::KeepPaneProportion() {
    const int total = width() - m_abcBiSplit1->handleWidth();
    if (m_splitShare <= 0 || total <= 0) {
        return;
    }
    const int left = static_cast<int>(std::lround(m_splitShare * total));
    m_abcBiSplit1->setSizes({left, std::max(0, total - left)});
}

void TForm1::abcBiSplit1SplitMoveH(int position) {
    m_splitPos = position;
    // The window's width now, as the splitter's may not have followed it yet.
    const int total = width() - m_abcBiSplit1->handleWidth();
    m_splitShare = total > 0 ? static_cast<double>(position) / total : 0;
    FormResize();
    setMinimumWidth(position + 320);
    if (m_iniFile) {
        m_iniFile->WriteInteger(kSection, "SplitHPos", position);
    }
}

// ---- Ticking and applying ----

void TForm1::ListMouseUp(const QPoint& pos) {
    if (m_groups->CheckBoxRowAt(pos) == nullptr) {
        return;
    }
    MarkFromTicks();
}

void TForm1::label11Click() {
    int32_t p = m_currentPatch;
    if (m_currentRow >= 0) {
        QTreeWidgetItem* row = m_groups->Row(m_currentRow);
        if (row == nullptr) {
            return;
        }
        GroupPage::ToggleTick(row);
        p = GroupPage::RowPatchIndex(row);
    }
    if (p < 0 || static_cast<std::size_t>(p) >= m_catalogue.PatchRecs.size()) {
        return;
    }
    m_Button2->setEnabled(InvertPending(m_catalogue, p));
    m_browser->ShowStateLabel(p);
    m_groups->Redraw();
}

bool TForm1::FieldNamesLoadedFirmware() {
    if (m_Edit1->text() == m_firmwarePath) {
        return true;
    }
    m_prompts.Warn(this, QStringLiteral("Путь в поле «Прошивка» изменён. Выберите файл кнопкой обзора, "
                                        "чтобы загрузить его патчи."));
    return false;
}

void TForm1::Button2Click() {
    // The catalogue being built is not the one to apply; the build holds the firmware besides.
    if (BuildRunning()) {
        return;
    }
    if (!FieldNamesLoadedFirmware()) {
        m_Button2->setEnabled(false);  // nothing can be applied until the file is chosen again
        return;
    }
    if (!ConfirmHiddenMarks()) {
        return;
    }
    PromptQuestions questions(m_prompts, this);
    {
        // Disabled after every Apply, also when the refresh fails.
        const Finally disable([this] { m_Button2->setEnabled(false); });
        const ActionResult result = m_session.Apply(questions);
        ShowActionResult(result);
        ShowStatus(result);
    }
    RefreshStates();
}

void TForm1::ShowStatus(const ActionResult& result) {
    const ActionStatus status = StatusOf(result, m_catalogue);
    m_status->setText(status.Line);
    m_status->setToolTip(status.Details.isEmpty() ? status.Line : status.Line + QLatin1Char('\n') + status.Details);
}

void TForm1::ShowActionResult(const ActionResult& result) {
    if (result.Recovery.WorthTelling()) {
        m_prompts.Warn(this, FailureText(RecoveryText(result.Recovery)));
    }
    if (!result.HistoryKept.empty()) {
        m_prompts.Warn(this, FailureText(result.HistoryKept));
    }
    for (const PatchApplyResult& patch : result.Patches) {
        if (patch.Outcome == ApplyOutcome::Failed) {
            m_prompts.Error(this, FailedWriteText(patch, m_catalogue));
        }
    }
    if (result.ChangedOutside) {
        m_prompts.Warn(this, QStringLiteral("Прошивка изменена другой программой после того, как была прочитана. "
                                            "Состояние патчей обновлено; ничего не записано."));
    }
}

void TForm1::RefreshStates() {
    if (m_filterBar->Active()) {
        FilterTreeNodes();
    }
    if (QTreeWidgetItem* node = m_Tree->currentItem()) {
        // The user goes on where they were: the same row, scroll position and page.
        const GroupPage::ListView view = m_groups->SavedView();
        const int page = m_PageControl1->currentIndex();
        TreeChange(node);
        m_groups->RestoreView(view);
        if (m_PageControl1->isTabVisible(page)) {
            m_PageControl1->setCurrentIndex(page);
        }
    }
}

// ---- The icon preview ----

void TForm1::Button4Click() {
    m_preview->DrawIcon();
}

void TForm1::Button5Click() {
    m_preview->StepBack();
}

// ---- The options page ----

void TForm1::ListOSelectItem(QTreeWidgetItem* item, bool selected) {
    m_options->SelectItem(item, selected);
}

std::optional<QColor> TForm1::ListOCustomDrawItem(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return std::nullopt;
    }
    try {
        return m_options->RowColor(item);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TForm1::ComboBox1Change() {
    m_options->ComboChange();
    m_options->Redraw();
}

void TForm1::Button6Click() {
    if (BuildRunning() || !FieldNamesLoadedFirmware()) {
        return;
    }
    const ActionResult result = m_options->WriteOptions(m_session);
    ShowActionResult(result);
    ShowStatus(result);
    if (result.ChangedOutside) {
        RefreshStates();
    }
}

// ---- The window's own commands ----

void TForm1::Button1Click() {
    close();
}

void TForm1::Button3Click() {
    TAboutForm about(this);
    m_prompts.RunDialog(about);
}

}  // namespace tessolan
