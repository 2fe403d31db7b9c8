#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "window_parts.h"

namespace tessolan {

class BrowseController;
class IniFile;
class SelectionController;

// The settings file Tessolan.ini and the window's place: read as the window is first shown (the
// history switch, the placement, LastBin, the splitter), the About dialog once, and written as
// the window closes and whenever the splitter moves.
class SettingsController {
public:
    // settingsDir holds Tessolan.ini; startFirmware, when given, is opened instead of LastBin.
    SettingsController(WindowParts& ui, SelectionController& selection, BrowseController& browse,
                       std::filesystem::path settingsDir, QString startFirmware);
    ~SettingsController();

    // The file the start opens: the one given, else LastBin.
    QString StartFileName() const;
    // The show handler's work: the settings read and the start file selected.
    void Show();
    // The About dialog at the first activation ever (Showed).
    void AboutOnce();
    // The close handler's work: LastBin and the placement written.
    void Close();
    // The splitter's position the user chose, kept as SplitHPos.
    void KeepSplitterPosition(int position);

private:
    WindowParts& m_ui;
    SelectionController& m_selection;
    BrowseController& m_browse;
    std::filesystem::path m_settingsDir;
    QString m_startFirmware;
    std::unique_ptr<IniFile> m_iniFile;  // from the first show to the close
    // LastBin as stored and as shown, so that closing writes the stored bytes back unchanged while
    // the field still shows them.
    std::string m_lastBinStored;
    QString m_lastBinShown;
};

}  // namespace tessolan
