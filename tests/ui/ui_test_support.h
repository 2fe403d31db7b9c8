#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <string>

#include "ui/user_prompts.h"

namespace tessolan {
class TForm1;
}

namespace tessolan::uitest {

// Waits until the window's catalogue build has ended and its end is shown; false after 20 s.
bool WaitForCatalogue(const TForm1& form);

// Answers every message box of the window and keeps their texts.
class RecordingPrompts : public UserPrompts {
public:
    QStringList Warnings;
    QStringList Errors;
    QStringList Questions;
    QStringList Dialogs;       // titles of the dialogs the window showed
    QList<bool> Answers;       // answers to the Yes/No questions, in order; No when none is left
    QStringList Order;         // "warn", "ask", "error", "dialog" in the order they came
    std::function<void()> WhileShown;  // runs while a message is "on screen", before it is answered

    void Warn(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    void RunDialog(QDialog& dialog) override;
};

// A program folder in a temporary directory: FW/, Patches/, a firmware file and the settings file.
class AppFolder {
public:
    AppFolder();

    std::filesystem::path Dir() const;
    QString Path(const QString& relative) const;

    // A definition "TEST-FW-1" at 0x10 and a firmware file of size bytes (bytes i % 251 elsewhere).
    void WriteStandardFirmware(const QString& name = QStringLiteral("phone.cla"), int size = 0x4000);
    // Writes a text file; utf8 text is stored in Windows-1251.
    void WriteCp1251(const QString& relative, const QString& utf8Text);
    void WriteBytes(const QString& relative, const QByteArray& bytes);
    QByteArray ReadBytes(const QString& relative) const;
    void WriteIni(const QString& utf8Text);
    QString ReadIni() const;

private:
    QTemporaryDir m_dir;
};

// A patch file for the standard firmware with one change at offset (From = the firmware's bytes there).
QString SimplePatch(const QString& title, const QString& id, const QString& group, int offset,
                    const QString& description = QString());

// The firmware's version text in WriteStandardFirmware.
inline const char* const kTestVersion = "TEST-FW-1";

// Bytes i % 251 for i = 0..n-1 as upper-case hex text starting at offset.
std::string StandardBytes(int offset, int count);

}  // namespace tessolan::uitest
