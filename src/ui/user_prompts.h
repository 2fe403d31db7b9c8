#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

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

// Holds the messages (warnings and errors) given while its window is not on the screen yet and
// gives them, in order, once it is: a message at the program's start shows over the window instead
// of floating before it. A question or a dialog cannot wait: the held messages come first.
class HeldPrompts : public UserPrompts {
public:
    explicit HeldPrompts(UserPrompts& shown) : m_shown(shown) {}

    void Hold() { m_holding = true; }
    // Gives the held messages, over parent.
    void Release(QWidget* parent);
    bool Holding() const { return m_holding; }

    void Warn(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    void RunDialog(QDialog& dialog) override;

private:
    UserPrompts& m_shown;
    bool m_holding = false;
    std::vector<std::function<void(QWidget*)>> m_held;
};
