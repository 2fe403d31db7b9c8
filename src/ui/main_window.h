#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "session/firmware_session.h"
#include "tree_filter.h"
#include "tree_mirror.h"
#include "user_prompts.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessolan {

class CatalogueLoader;
struct ApplyOptions;
class FilterBar;
class GroupPage;
class HistoryDialog;
class IconPreview;
class IniFile;
class OptionsPage;
class PatchBrowser;
class TFilenameEdit;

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

// What the window opens at the program's start.
struct WindowStart {
    std::filesystem::path SettingsDir;  // the folder of Tessolan.ini; empty: the program's folder
    QString Firmware;                   // the firmware to open instead of LastBin; empty: LastBin
};

// The main window: the splitter, the strips around the pages and the handlers of every control
// event, which wire the pages (GroupPage, PatchBrowser, IconPreview, OptionsPage, each building
// and owning its controls) to the core.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // appDir holds FW/ and Patches/, and Tessolan.ini unless start names another folder; prompts
    // shows every message box and dialog. Without start the window opens LastBin from appDir's
    // settings when it is first shown.
    TForm1(std::filesystem::path appDir, UserPrompts& prompts, QWidget* parent = nullptr);
    // As the program starts: the start firmware is opened, recognised and its catalogue build begun
    // on the build thread right here, before the window's controls are made; showing the window
    // then goes on with that selection.
    TForm1(std::filesystem::path appDir, UserPrompts& prompts, const WindowStart& start);
    ~TForm1() override;

    // The show handler's work (settings, placement, the selection of the start firmware, whose
    // catalogue then builds on the build thread), done once. Called before show(), so that the
    // window appears where it was closed; the first show does it when nothing did before.
    void Start();

    // Handlers of the window's events.
    void FormShow();
    void FormActivate();
    void FormClose();
    void FormResize();
    void abcBiSplit1SplitMoveH(int position);
    void Edit1AfterDialog(const QString& name);
    void TreeChange(QTreeWidgetItem* node);
    void PatchesSelectItem(QTreeWidgetItem* item, bool selected);
    QColor PatchesCustomDrawItem(QTreeWidgetItem* item);
    void PatchesDblClick();
    // A patch of the patch page's conflicts line: its node is selected in the tree.
    void ConflictClick(int32_t p);
    void ListMouseUp(const QPoint& pos);
    // Space on a row of Patches: the marks follow the ticks as after a release on a check box.
    void PatchesTickedByKey();
    void label11Click();
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void ListOSelectItem(QTreeWidgetItem* item, bool selected);
    std::optional<QColor> ListOCustomDrawItem(QTreeWidgetItem* item);
    void ComboBox1Change();
    void Button6Click();
    void Button1Click();
    void Button3Click();

    // State the handlers share, readable by tests and the benchmark.
    const Catalogue& PatchRecs() const { return m_catalogue; }
    const QString& FirmwarePath() const { return m_firmwarePath; }
    const std::string& FirmwareVersion() const { return m_session.Identity().Version; }
    // The patch the patch page shows for the state label: the row of Patches it came from
    // (CurrentRow() >= 0), else CurrentPatch(), set by the last patch or options node.
    int32_t CurrentPatch() const { return m_currentPatch; }
    int CurrentRow() const { return m_currentRow; }
    const IconPreview& Preview() const { return *m_preview; }
    int SplitterPosition() const;
    TFilenameEdit* FileNameEdit() const { return m_Edit1; }
    const std::filesystem::path& AppDir() const { return m_appDir; }
    // True while a catalogue is being built; the tree and the pages come back when it ends.
    bool BuildRunning() const;

    // The filter above the tree: hides the patches that do not match and re-shows the selection.
    void FilterChange();
    FilterBar* Filter() const { return m_filterBar; }

    // Patch sets: "Сохранить набор…" writes the installed patches and their option values to a file,
    // "Применить набор…" installs a set read from one, after asking, in one Apply.
    void SaveSetClick();
    void ApplySetClick();
    // Names the set file to write (save true, suggested: the name offered) or to read; an empty
    // name is a cancelled chooser. A file dialog unless replaced (tests).
    using SetFileChooser = std::function<QString(QWidget* parent, bool save, const QString& suggested)>;
    void SetSetFileChooser(SetFileChooser chooser) { m_setFileChooser = std::move(chooser); }

    // "История…": the firmware's history, from which an earlier state is brought back (after asking).
    void HistoryClick();

    // Shows a catalogue built elsewhere as if the selection sequence had built it from firmwarePath
    // (tests and the benchmark drive the browser with hand-made catalogues this way).
    void ShowCatalogue(Catalogue catalogue, const QString& firmwarePath, const std::string& version);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildLayout();
    // The least height at which no control of the strips is squeezed: the designed 460 or more, as
    // the font asks.
    void FitMinimumHeight();
    QWidget* BuildLeftPane();
    QWidget* BuildRightPane();
    void WireEvents();
    void WireKeys();

    // Runs a handler's steps; a failure that leaves them is shown in an error box.
    void Guard(const std::function<void()>& steps);

    TForm1(std::filesystem::path appDir, UserPrompts& prompts, QWidget* parent, const WindowStart* start);
    // The file the start opens: the one given, else LastBin.
    QString StartFileName(const IniFile& settings) const;
    // The part of the start that needs no control: the start file selected and its build begun.
    void BeginStartSelection();
    // The selection sequence for name; early: the selection BeginStartSelection already made.
    void SelectionSequence(const QString& name, const RecoveryReport* early);
    void BuildCatalogue();
    // The end of the selection sequence once the build has ended, on the user-interface thread.
    void CatalogueBuilt(BuiltCatalogue built);
    // The tree made anew for catalogue.
    void Mirror(const Catalogue& catalogue);
    void ShowTreeAndPages();
    void ShowTree();
    void MarkFromTicks();
    void SetSplitterPosition(int position);
    // The tree's pane keeps its share of the window's width as the window is resized; the position
    // the user chose (m_splitPos, SplitHPos) stays as it was.
    void KeepPaneProportion();
    // Shows and hides the tabs, then brings front (when given) to the front.
    void ShowPages(const PageTabs& tabs, std::optional<PageIndex> front = std::nullopt);
    void ShowGroup(QTreeWidgetItem* node);
    void ShowPatchNode(QTreeWidgetItem* node);
    void ShowIconSet(QTreeWidgetItem* node);
    // Hides and shows the tree's nodes by the filter; the root tells how many patches are shown.
    void FilterTreeNodes();
    // Marked patches the filter hides; when there are some, the user is told before Apply writes
    // them too (false: the user chose not to apply).
    bool ConfirmHiddenMarks();
    // Opens the tree down to patch p's node and selects it.
    void SelectPatchNode(int32_t p);
    // False (after a warning) when the field no longer names the loaded firmware.
    bool FieldNamesLoadedFirmware();
    // Shows what a writing action found and did: the recovery, each failure, a firmware changed by
    // another program.
    void ShowActionResult(const ActionResult& result);
    // The status line for what a writing action did.
    void ShowStatus(const ActionResult& result);
    // After a write: the tree and the pages show the new states where the user was.
    void RefreshStates();
    // The set buttons work only on a loaded firmware.
    void UpdateSetButtons();
    // The restore chosen in the history dialog: asked, written, told, the tree and the list refreshed.
    void RestoreFromHistory(HistoryDialog& dialog, uint64_t to);

    std::filesystem::path m_appDir;
    std::filesystem::path m_settingsDir;
    QString m_startFirmware;
    // The start's selection made before the controls, until the first show takes it over.
    struct EarlySelection {
        QString Name;
        RecoveryReport Recovery;
    };
    std::optional<EarlySelection> m_early;
    // The messages of a start made before the window shows wait for it to be on the screen.
    HeldPrompts m_heldPrompts;
    UserPrompts& m_prompts;

    // The chosen firmware and its catalogue; every use-case runs through it.
    FirmwareSession m_session;
    Catalogue& m_catalogue;  // the session's
    TreeMirror m_mirror;
    QString m_firmwarePath;
    int32_t m_currentPatch = 0;
    int m_currentRow = -1;
    std::unique_ptr<IniFile> m_iniFile;
    // LastBin as stored and as shown, so that closing writes the stored bytes back unchanged while
    // the field still shows them.
    std::string m_lastBinStored;
    QString m_lastBinShown;
    bool m_started = false;
    bool m_shown = false;
    bool m_inActivate = false;
    bool m_closed = false;
    bool m_activateAfterBuild = false;  // an activation came while the build ran
    int m_splitPos = 224;
    double m_splitShare = 0;                 // of the width, when the user last placed the bar
    std::vector<bool> m_matches;             // the filter's last result, per patch
    std::optional<TreeView> m_beforeSearch;  // the tree as a search found it, until it ends

    // Controls of the window's own panes and strips, by their names in the window.
    QSplitter* m_abcBiSplit1 = nullptr;
    QWidget* m_abcSplitPane1 = nullptr;
    QWidget* m_abcSplitPane2 = nullptr;
    QFrame* m_Panel1 = nullptr;
    QFrame* m_Panel3 = nullptr;
    QLabel* m_Label8 = nullptr;
    QTreeWidget* m_Tree = nullptr;
    FilterBar* m_filterBar = nullptr;
    TFilenameEdit* m_Edit1 = nullptr;
    QTabWidget* m_PageControl1 = nullptr;
    QPlainTextEdit* m_Memo1 = nullptr;
    QPushButton* m_Button1 = nullptr;
    QPushButton* m_Button2 = nullptr;
    QPushButton* m_Button3 = nullptr;
    QPushButton* m_saveSet = nullptr;
    QPushButton* m_applySet = nullptr;
    QPushButton* m_history = nullptr;
    QLabel* m_status = nullptr;
    SetFileChooser m_setFileChooser;

    // The pages, owned by PageControl1.
    GroupPage* m_groups = nullptr;
    PatchBrowser* m_browser = nullptr;
    IconPreview* m_preview = nullptr;
    OptionsPage* m_options = nullptr;

    CatalogueLoader* m_loader = nullptr;  // builds off the user-interface thread
};

}  // namespace tessolan
