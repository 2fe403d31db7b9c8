// The window's keyboard (the field's Enter, the shortcuts, Space on a row of Patches) and dropped files.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include "filename_edit.h"
#include "group_page.h"
#include "main_window.h"
#include "tree_filter.h"

namespace tessolan {

void TForm1::WireKeys() {
    // Enter in the field chooses the typed file exactly as a choice in the browse dialog does.
    connect(m_ui.Edit1->LineEdit(), &QLineEdit::returnPressed, this,
            [this] { emit m_ui.Edit1->AfterDialog(m_ui.Edit1->text()); });
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, m_ui.Edit1, &TFilenameEdit::Browse);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        emit m_ui.Edit1->AfterDialog(m_ui.FirmwarePath.isEmpty() ? m_ui.Edit1->text() : m_ui.FirmwarePath);
    });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, m_ui.Filter, &FilterBar::FocusField);
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, [this] {
            if (m_ui.Button2->isEnabled()) {
                m_ui.Button2->click();
            }
        });
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return;
    }
    event->acceptProposedAction();
    // The same sequence as choosing the file in the browse dialog.
    const QString name = QDir::toNativeSeparators(urls.front().toLocalFile());
    emit m_ui.Edit1->AfterDialog(name);
}

}  // namespace tessolan
