#include "user_prompts.h"

#include <QDialog>
#include <QMessageBox>

void MessageBoxPrompts::Warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("Tessolan"), text, QMessageBox::Cancel);
}

bool MessageBoxPrompts::AskYesNo(QWidget* parent, const QString& text) {
    // Every question asks before something risky is written: Enter must not say yes to it.
    return QMessageBox::warning(parent, QStringLiteral("Tessolan"), text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxPrompts::Error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Tessolan"), text, QMessageBox::Ok);
}

void MessageBoxPrompts::RunDialog(QDialog& dialog) {
    dialog.exec();
}
