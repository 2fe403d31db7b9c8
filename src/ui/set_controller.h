#pragma once

#include <QString>
#include <functional>

#include "window_parts.h"

class QWidget;

namespace tessolan {

class WriteController;

// Patch sets in the window: the installed patches and their option values saved to a file, and a
// saved set installed again (on this firmware or a newer one) through the Apply button's own path.
class SetController {
public:
    // Names the set file to write (save true, suggested: the name offered) or to read; an empty
    // name is a cancelled chooser. A file dialog unless replaced (tests).
    using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& suggested)>;

    SetController(WindowParts& ui, WriteController& writes) : m_ui(ui), m_writes(writes) {}

    // "Сохранить набор…".
    void Save();
    // "Применить набор…": the set read, resolved, asked about and installed in one Apply.
    void Apply();
    // The set buttons and the history's work only on a loaded firmware.
    void UpdateButtons();
    void SetChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

private:
    QString Choose(bool save, const QString& suggested);

    WindowParts& m_ui;
    WriteController& m_writes;
    FileChooser m_chooser;
};

}  // namespace tessolan
