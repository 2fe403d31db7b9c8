#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browse_controller.h"
#include "session/views.h"
#include "set_controller.h"
#include "user_prompts.h"
#include "window_parts.h"

class QTreeWidgetItem;

namespace tessolan {

class FilterController;
class HistoryController;
class IconPreview;
class SelectionController;
class SettingsController;
class WriteController;

// What the window opens at the program's start.
struct WindowStart {
    std::filesystem::path SettingsDir;  // the folder of Tessolan.ini; empty: the program's folder
    QString Firmware;                   // the firmware to open instead of LastBin; empty: LastBin
};

// The main window: its layout, one connect per control event, and the handlers, which hand the work
// to the controllers: browsing the tree and the pages (BrowseController), choosing a firmware
// (SelectionController), the settings (SettingsController), the writes (WriteController), sets
// (SetController), the history (HistoryController) and the filter (FilterController).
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
    // The filter above the tree: hides the patches that do not match and re-shows the selection.
    void FilterChange();
    // Patch sets: "Сохранить набор…" writes the installed patches and their option values to a file,
    // "Применить набор…" installs a set read from one, after asking, in one Apply.
    void SaveSetClick();
    void ApplySetClick();
    // "История…": the firmware's history, from which an earlier state is brought back (after asking).
    void HistoryClick();

    // State the handlers share, readable by tests and the benchmark.
    const Catalogue& PatchRecs() const { return m_ui.Patches; }
    const QString& FirmwarePath() const { return m_ui.FirmwarePath; }
    const std::string& FirmwareVersion() const { return m_ui.Session.Identity().Version; }
    int32_t CurrentPatch() const { return m_ui.CurrentPatch; }
    int CurrentRow() const { return m_ui.CurrentRow; }
    const IconPreview& Preview() const { return *m_ui.Preview; }
    int SplitterPosition() const { return m_splitPos; }
    TFilenameEdit* FileNameEdit() const { return m_ui.Edit1; }
    FilterBar* Filter() const { return m_ui.Filter; }
    const std::filesystem::path& AppDir() const { return m_ui.AppDir; }
    // True while a catalogue is being built; the tree and the pages come back when it ends.
    bool BuildRunning() const;
    void SetSetFileChooser(SetController::FileChooser chooser) { m_sets->SetChooser(std::move(chooser)); }
    // Shows a catalogue built elsewhere as if the selection sequence had built it from firmwarePath
    // (tests and the benchmark drive the browser with hand-made catalogues this way).
    void ShowCatalogue(Catalogue catalogue, const QString& firmwarePath, const std::string& version);

    // For the controllers: a handler's steps run, a failure that leaves them shown in an error box;
    // the splitter placed; and the end of a build, after which an activation that waited for it comes.
    void Guard(const std::function<void()>& steps);
    void SetSplitterPosition(int position);
    void BuildEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TForm1(std::filesystem::path appDir, UserPrompts& prompts, QWidget* parent, const WindowStart* start);
    void BuildLayout();
    // The least height at which no control of the strips is squeezed: the designed 460 or more, as
    // the font asks.
    void FitMinimumHeight();
    QWidget* BuildLeftPane();
    QWidget* BuildRightPane();
    void WireEvents();
    void WireKeys();
    // FormActivate, unless one runs already (the About dialog it shows re-activates the window).
    void Activate();
    // The tree's pane keeps its share of the window's width as the window is resized; the position
    // the user chose (m_splitPos, SplitHPos) stays as it was.
    void KeepPaneProportion();

    WindowParts m_ui;
    std::unique_ptr<FilterController> m_filter;
    std::unique_ptr<WriteController> m_writes;
    std::unique_ptr<SetController> m_sets;
    std::unique_ptr<BrowseController> m_browse;
    std::unique_ptr<HistoryController> m_history;
    std::unique_ptr<SelectionController> m_selection;
    std::unique_ptr<SettingsController> m_settings;
    bool m_started = false;
    bool m_shown = false;
    bool m_inActivate = false;
    bool m_closed = false;
    bool m_activateAfterBuild = false;  // an activation came while the build ran
    int m_splitPos = 224;
    double m_splitShare = 0;  // of the width, when the user last placed the bar
};

}  // namespace tessolan
