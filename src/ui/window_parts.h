#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>

#include "session/firmware_session.h"
#include "session/views.h"
#include "tree_mirror.h"
#include "user_prompts.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;

namespace tessolan {

class FilterBar;
class GroupPage;
class IconPreview;
class OptionsPage;
class PatchBrowser;
class TFilenameEdit;
class TForm1;

// What the window and its controllers share: the session with its catalogue, the tree made of it,
// the prompts, and the controls, which the window makes (BuildLayout) and owns, under the names the
// handlers address them by.
struct WindowParts {
    WindowParts(TForm1& window, std::filesystem::path appDir, UserPrompts& prompts);

    TForm1& Window;
    const std::filesystem::path AppDir;  // FW/ and Patches/
    // The messages of a start made before the window shows wait for it to be on the screen.
    HeldPrompts Held;
    UserPrompts& Prompts;  // Held
    // The chosen firmware and its catalogue; every use-case runs through it.
    FirmwareSession Session;
    Catalogue& Patches;  // the session's
    TreeMirror Mirror;
    QString FirmwarePath;  // the file of the last selection, whatever the field says since
    // The patch the patch page shows for the state label: the row of Patches it came from
    // (CurrentRow >= 0), else CurrentPatch, set by the last patch or options node.
    int32_t CurrentPatch = 0;
    int CurrentRow = -1;

    // The window's own panes and strips.
    QSplitter* abcBiSplit1 = nullptr;
    QWidget* abcSplitPane1 = nullptr;
    QWidget* abcSplitPane2 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label8 = nullptr;
    QTreeWidget* Tree = nullptr;
    FilterBar* Filter = nullptr;
    TFilenameEdit* Edit1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* SaveSet = nullptr;
    QPushButton* ApplySet = nullptr;
    QPushButton* History = nullptr;
    QLabel* Status = nullptr;
    // The pages, owned by PageControl1.
    GroupPage* Groups = nullptr;
    PatchBrowser* Browser = nullptr;
    IconPreview* Preview = nullptr;
    OptionsPage* Options = nullptr;
};

}  // namespace tessolan
