#pragma once

#include <QString>
#include <optional>
#include <string>

#include "session/firmware_session.h"
#include "window_parts.h"

namespace tessolan {

class BrowseController;
class CatalogueLoader;
class FilterController;
class SetController;

// Choosing a firmware: the selection sequence (the file opened, recovered and recognised, the tree
// and pages emptied), its catalogue built on the loader's thread behind the shown window, and the
// tree and pages that follow once the build has ended.
class SelectionController {
public:
    SelectionController(WindowParts& ui, FilterController& filter, SetController& sets, BrowseController& browse);

    // At the program's start, before the controls are made: name (when it exists) selected and its
    // build begun. The first show goes on with it (Show).
    void BeginStart(const QString& name);
    // The first show: the selection BeginStart made when it was for name, else a new one.
    void Show(const QString& name);
    // A file chosen (the field's dialog, Enter, a drop, F5): a build still running is given up.
    void Choose(const QString& name);
    // A catalogue built elsewhere shown as if the sequence had built it from firmwarePath.
    void ShowCatalogue(Catalogue catalogue, const QString& firmwarePath, const std::string& version);

    // The build's progress strip over the window, once its controls are there.
    void AttachStrip();
    bool BuildRunning() const;
    void Cancel();

private:
    // The sequence for name; early: the recovery of the selection BeginStart already made.
    void Sequence(const QString& name, const RecoveryReport* early);
    void Build();
    // The end of the sequence once the build has ended, on the user-interface thread.
    void Built(BuiltCatalogue built);
    void ShowTree();
    // The tree made anew for catalogue.
    void Mirror(const Catalogue& catalogue);
    void ShowTreeAndPages();

    WindowParts& m_ui;
    FilterController& m_filter;
    SetController& m_sets;
    BrowseController& m_browse;
    CatalogueLoader* m_loader;  // owned by the window: builds off the user-interface thread
    // The start's selection made before the controls, until the first show takes it over.
    struct EarlySelection {
        QString Name;
        RecoveryReport Recovery;
    };
    std::optional<EarlySelection> m_early;
};

}  // namespace tessolan
