/*
 * Pairs a line edit with a narrow browse button; the line edit holds the only copy of the name, so
 * text() and setText() go straight to it. A click runs Browse, which takes a name from the hook if
 * one is set and from the real dialog otherwise, writes it to the field and then emits
 * AfterDialog.
 */
#include "filename_edit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "file_dialog.h"
#include "ui_pictures.h"

namespace tessolan {

TFilenameEdit::TFilenameEdit(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setObjectName(QStringLiteral("Edit1Text"));
    m_button->setObjectName(QStringLiteral("Edit1Button"));
    m_button->setIcon(QIcon(BrowseButtonPicture()));
    m_button->setIconSize(QSize(16, 16));
    m_button->setFixedWidth(20);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &TFilenameEdit::Browse);
}

QString TFilenameEdit::text() const {
    return m_edit->text();
}

void TFilenameEdit::setText(const QString& text) {
    m_edit->setText(text);
}

void TFilenameEdit::Browse() {
    const std::optional<QString> chosen = m_hook ? m_hook(text()) : RunFileDialog();
    if (chosen) {
        setText(*chosen);
    }
    // The signal carries no sign of a cancel: a listener that cares must compare the name with the
    // one it had.
    emit AfterDialog(text());
}

std::optional<QString> TFilenameEdit::RunFileDialog() {
    // The dialog opens in the folder of the current name: C:/fw/a.bin opens C:/fw, and a relative
    // name is resolved against the working directory.
    QFileDialog dialog(window(), QString(), QFileInfo(text()).absolutePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(m_filter);
    dialog.setDefaultSuffix(m_defaultExt);
    MakeRussian(dialog);
    if (!text().isEmpty()) {
        dialog.selectFile(text());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().front());  // a Windows path with backslashes
}

}  // namespace tessolan
