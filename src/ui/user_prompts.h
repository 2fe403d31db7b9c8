#pragma once

#include <QString>

class QDialog;
class QWidget;

// Every question and message the window shows goes through here, so tests can answer them.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // Warning with a single Cancel button (unsupported firmware, refused write).
    virtual void Warn(QWidget* parent, const QString& text) = 0;
    // Warning with Yes and No, No being the default button; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // Error box with OK (failures that leave a handler, failed patches).
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // Shows a dialog the window made (the About dialog) modally and returns when it is closed.
    virtual void RunDialog(QDialog& dialog) = 0;
};

// The real thing: modal message boxes.
class MessageBoxPrompts : public UserPrompts {
public:
    void Warn(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    void RunDialog(QDialog& dialog) override;
};
