#pragma once

#include "session/firmware_session.h"
#include "window_parts.h"

namespace tessolan {

class FilterController;

// The window's writes and what it shows of them: Apply, the options' write, the boxes for what an
// action found and did, the status line, and the tree and pages brought up to the new states.
class WriteController {
public:
    WriteController(WindowParts& ui, FilterController& filter) : m_ui(ui), m_filter(filter) {}

    // Applies the marks (the Apply button).
    void Apply();
    // Writes the options page's values (its write button).
    void WriteOptions();
    // Shows what a writing action found and did: the recovery, each failure, a firmware changed by
    // another program, and the status line.
    void ShowResult(const ActionResult& result);
    // After a write: the tree and the pages show the new states where the user was.
    void RefreshStates();
    // False (after a warning) when the field no longer names the loaded firmware.
    bool FieldNamesLoadedFirmware();

private:
    WindowParts& m_ui;
    FilterController& m_filter;
};

}  // namespace tessolan
