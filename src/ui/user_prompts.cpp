#include "user_prompts.h"

#include <QDialog>
#include <QMessageBox>

namespace {

// A box with a title bar and a close button only: nothing in it to minimise or maximise.
QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
    QMessageBox box(icon, QStringLiteral("Tessolan"), text, buttons, parent);
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::CustomizeWindowHint);
    box.setDefaultButton(byDefault);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void MessageBoxPrompts::Warn(QWidget* parent, const QString& text) {
    Ask(parent, QMessageBox::Warning, text, QMessageBox::Cancel, QMessageBox::Cancel);
}

bool MessageBoxPrompts::AskYesNo(QWidget* parent, const QString& text) {
    // Every question asks before something risky is written: Enter must not say yes to it.
    return Ask(parent, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void MessageBoxPrompts::Error(QWidget* parent, const QString& text) {
    Ask(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompts::RunDialog(QDialog& dialog) {
    dialog.exec();
}

void HeldPrompts::Release(QWidget* parent) {
    m_holding = false;
    // A message given while these are shown is shown at once.
    std::vector<std::function<void(QWidget*)>> held = std::move(m_held);
    m_held.clear();
    for (const auto& give : held) {
        give(parent);
    }
}

void HeldPrompts::Warn(QWidget* parent, const QString& text) {
    if (m_holding) {
        m_held.emplace_back([this, text](QWidget* over) { m_shown.Warn(over, text); });
        return;
    }
    m_shown.Warn(parent, text);
}

void HeldPrompts::Error(QWidget* parent, const QString& text) {
    if (m_holding) {
        m_held.emplace_back([this, text](QWidget* over) { m_shown.Error(over, text); });
        return;
    }
    m_shown.Error(parent, text);
}

bool HeldPrompts::AskYesNo(QWidget* parent, const QString& text) {
    Release(parent);
    return m_shown.AskYesNo(parent, text);
}

void HeldPrompts::RunDialog(QDialog& dialog) {
    Release(dialog.parentWidget());
    m_shown.RunDialog(dialog);
}
