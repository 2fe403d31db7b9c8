#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "session/firmware_session.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tessolan {

// The history of the firmware: its records newest first, under them the state before the first
// one, and whether the firmware still holds what they wrote. "Вернуть это состояние" asks the
// window to bring the chosen state back; the dialog only shows.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit HistoryDialog(QWidget* parent);

    // Fills the list again from the view; the row chosen before is chosen again when still there.
    void Show(const HistoryView& view);
    // The record whose state the chosen row stands for (0: before the first); none without a choice.
    std::optional<uint64_t> Chosen() const;

signals:
    void RestoreClicked(uint64_t to);

private:
    QLabel* m_state = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_restore = nullptr;
};

}  // namespace tessolan
