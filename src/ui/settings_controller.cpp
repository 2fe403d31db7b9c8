/*
 * Reads the window's settings at the first show, hands the start file to the selection, and writes
 * the settings back later. The open settings file doubles as the state: it is created in Show and
 * dropped in Close, and the About dialog and splitter handlers do nothing outside that span. A
 * firmware given at start takes precedence over LastBin.
 */
#include "settings_controller.h"

#include <QLineEdit>
#include <optional>
#include <utility>

#include "browse_controller.h"
#include "filename_edit.h"
#include "main_window.h"
#include "selection_controller.h"
#include "setting_path.h"
#include "settings/settings_file.h"
#include "ui_text.h"
#include "window_placement.h"

namespace tessolan {

namespace {

constexpr const char* kSection = "Settings";

QString StartFileIn(const IniFile& settings, const QString& startFirmware) {
    return startFirmware.isEmpty() ? PathSetting(settings.ReadString(kSection, "LastBin", "")) : startFirmware;
}

}  // namespace

SettingsController::SettingsController(WindowParts& ui, SelectionController& selection, BrowseController& browse,
                                       std::filesystem::path settingsDir, QString startFirmware)
    : m_ui(ui), m_selection(selection), m_browse(browse), m_settingsDir(std::move(settingsDir)),
      m_startFirmware(std::move(startFirmware)) {}

SettingsController::~SettingsController() = default;

QString SettingsController::StartFileName() const {
    // Opens the settings for this one read, so it also works before Show has set m_iniFile.
    return StartFileIn(IniFile(m_settingsDir / "Tessolan.ini"), m_startFirmware);
}

void SettingsController::Show() {
    TForm1& window = m_ui.Window;
    m_browse.ShowPages({.Icon = false});
    m_iniFile = std::make_unique<IniFile>(m_settingsDir / "Tessolan.ini");
    // An empty result means a value that is not understood, which counts as on and is reported
    // below; an absent key takes the default, true.
    const std::optional<bool> history = m_iniFile->ReadSwitch(kSection, "History", true);
    m_ui.Session.SetHistory({history.value_or(true), "tessolan " TESSOLAN_VERSION});
    if (!history)
        m_ui.Prompts.Warn(&window, QStringLiteral("В Tessolan.ini значение History=%1 непонятно (ожидается 0 или 1, "
                                                  "false или true, no или yes, off или on); история остаётся "
                                                  "включённой.")
                                       .arg(Ui(m_iniFile->ReadString(kSection, "History", ""))));
    if (const std::optional<WindowPlacement> placement = ReadWindowPlacement(*m_iniFile)) {
        RestorePlacement(window, *placement);
    }
    // Both forms are taken even when a start file fills the field, since Close compares the field
    // with the shown form to decide what to store.
    m_lastBinStored = m_iniFile->ReadString(kSection, "LastBin", "");
    m_lastBinShown = PathSetting(m_lastBinStored);
    // A file given at start is the one to open; closing then stores it as LastBin.
    m_ui.Edit1->setText(StartFileIn(*m_iniFile, m_startFirmware));
    // A refused settings write here is reported, and the start-up goes on to load the firmware.
    window.Guard([&] { window.SetSplitterPosition(m_iniFile->ReadInteger(kSection, "SplitHPos", 225)); });
    m_selection.Show(m_ui.Edit1->text());
    if (m_ui.Edit1->text().isEmpty()) {
        m_ui.Edit1->LineEdit()->setFocus();  // a first start: the file is the first thing to give
    }
}

void SettingsController::AboutOnce() {
    if (!m_iniFile || m_iniFile->ReadBool(kSection, "Showed", false)) {
        return;
    }
    m_ui.Window.Button3Click();
    // Written only after Button3Click has returned, so if that throws, the dialog comes again at a
    // later activation.
    m_iniFile->WriteBool(kSection, "Showed", true);
}

void SettingsController::Close() {
    if (!m_iniFile) {
        return;
    }
    const QString field = m_ui.Edit1->text();
    // An untouched field writes the old bytes back, so a path stored as Windows-1251 is not
    // re-encoded as UTF-8 merely by opening and closing the program. An edited field is encoded
    // anew.
    m_iniFile->WriteString(kSection, "LastBin", field == m_lastBinShown ? m_lastBinStored : PathForSetting(field));
    WriteWindowPlacement(*m_iniFile, PlacementOf(m_ui.Window));
    // From here a second Close, or a splitter move while the window is torn down, writes nothing.
    m_iniFile.reset();
}

void SettingsController::KeepSplitterPosition(int position) {
    // Moves before the first show, while the window is still being laid out, are not stored.
    if (m_iniFile) {
        m_iniFile->WriteInteger(kSection, "SplitHPos", position);
    }
}

}  // namespace tessolan
