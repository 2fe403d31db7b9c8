#pragma once

#include <cstdint>

#include "window_parts.h"

namespace tessolan {

class HistoryDialog;
class WriteController;

// The history in the window: the dialog lists the records, and the state after one of them comes
// back through the session's Restore, after asking (No being the default).
class HistoryController {
public:
    HistoryController(WindowParts& ui, WriteController& writes) : m_ui(ui), m_writes(writes) {}

    // "История…": the dialog, modal, until the user closes it.
    void Open();

private:
    // The restore chosen in the dialog: asked, written, told, the tree and the list refreshed.
    void Restore(HistoryDialog& dialog, uint64_t to);

    WindowParts& m_ui;
    WriteController& m_writes;
};

}  // namespace tessolan
