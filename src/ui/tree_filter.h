#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "session/views.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessolan {

// The search field and the state control above the tree. Changed comes a short pause after the
// last keystroke (so a fast typist does not filter thousands of patches per letter), and at once
// when the state is chosen or the field is cleared.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);

    QLineEdit* Field() const { return m_field; }
    QComboBox* StateBox() const { return m_state; }
    QString Text() const;
    StateFilter State() const;
    // Whether anything is filtered out at all.
    bool Active() const;
    // Whether a change of the text still waits for the pause to end.
    bool Waiting() const { return m_pause.isActive(); }
    // Ctrl+F: the field, its text selected.
    void FocusField();

    static constexpr int kPauseMs = 150;

signals:
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QComboBox* m_state;
    QTimer m_pause;
};

struct FilterCount {
    int Shown = 0;
    int Total = 0;
};

// Shows the patch nodes below root whose patch matches (matches[PatchIndex]) and hides the others;
// a group stays visible, and is expanded, when a patch below it is shown, and is hidden when none
// is. With the filter inactive every node is shown again. The root itself is never hidden.
FilterCount FilterTree(QTreeWidgetItem* root, const std::vector<bool>& matches, bool active);

// Which nodes are open and which is current: saved as a search begins, put back as it ends.
struct TreeView {
    std::vector<QTreeWidgetItem*> Expanded;
    QTreeWidgetItem* Current = nullptr;
};
TreeView SaveTreeView(QTreeWidget& tree);
// Opens exactly the nodes view had open. The items must still be the tree's.
void RestoreExpansion(QTreeWidget& tree, const TreeView& view);

}  // namespace tessolan
