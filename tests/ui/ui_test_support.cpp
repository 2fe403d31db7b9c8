#include "ui_test_support.h"

#include <QTest>

#include "ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "text/text_utils.h"

namespace tessolan::uitest {

void RecordingPrompts::Warn(QWidget*, const QString& text) {
    Warnings << text;
    Order << QStringLiteral("warn");
    if (WhileShown) {
        WhileShown();
    }
}

bool RecordingPrompts::AskYesNo(QWidget*, const QString& text) {
    Questions << text;
    Order << QStringLiteral("ask");
    if (WhileShown) {
        WhileShown();
    }
    return Answers.isEmpty() ? false : Answers.takeFirst();
}

void RecordingPrompts::Error(QWidget*, const QString& text) {
    Errors << text;
    Order << QStringLiteral("error");
}

void RecordingPrompts::RunDialog(QDialog& dialog) {
    Dialogs << dialog.windowTitle();
    Order << QStringLiteral("dialog");
}

AppFolder::AppFolder() {
    QDir(m_dir.path()).mkpath(QStringLiteral("FW"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Patches"));
}

std::filesystem::path AppFolder::Dir() const {
    return std::filesystem::path(m_dir.path().toStdString());
}

QString AppFolder::Path(const QString& relative) const {
    return m_dir.filePath(relative);
}

void AppFolder::WriteBytes(const QString& relative, const QByteArray& bytes) {
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(bytes);
}

QByteArray AppFolder::ReadBytes(const QString& relative) const {
    QFile file(Path(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void AppFolder::WriteCp1251(const QString& relative, const QString& utf8Text) {
    WriteBytes(relative, QByteArray::fromStdString(Utf8ToCp1251(utf8Text.toStdString())));
}

void AppFolder::WriteStandardFirmware(const QString& name, int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    const QByteArray id(kTestVersion);
    bytes.replace(0x10, id.size(), id);
    WriteBytes(name, bytes);
    WriteCp1251(QStringLiteral("FW/phone.rxt"),
                QStringLiteral("<firmware name=\"Test phone\">\r\n<ident id=\"%1\" idofs=\"10\" size=\"%2\"/>\r\n")
                    .arg(QString::fromLatin1(kTestVersion))
                    .arg(id.size()));
}

void AppFolder::WriteIni(const QString& utf8Text) {
    WriteBytes(QStringLiteral("Tessolan.ini"), utf8Text.toUtf8());
}

QString AppFolder::ReadIni() const {
    return QString::fromUtf8(ReadBytes(QStringLiteral("Tessolan.ini")));
}

QString SimplePatch(const QString& title, const QString& id, const QString& group, int offset,
                    const QString& description) {
    return QStringLiteral("<info title=\"%1\" id=\"%2\" group=\"%3\" version=\"1.0\">\r\n"
                          "<description short=\"%4\"/>\r\n</info>\r\n<patchdata firmware=\"%5\">\r\n<changes>\r\n"
                          "<nord offset=\"0x%6\" from=\"%7\" to=\"AA\"/>\r\n</changes>\r\n</patchdata>\r\n")
        .arg(title, id, group, description, QString::fromLatin1(kTestVersion), QString::number(offset, 16),
             QString::fromStdString(StandardBytes(offset, 1)));
}

std::string StandardBytes(int offset, int count) {
    static const char* const digits = "0123456789ABCDEF";
    std::string text;
    for (int i = offset; i < offset + count; ++i) {
        const int b = i % 251;
        text += digits[b / 16];
        text += digits[b % 16];
    }
    return text;
}

bool WaitForCatalogue(const TForm1& form) {
    return QTest::qWaitFor([&] { return !form.BuildRunning(); }, 20000);
}

}  // namespace tessolan::uitest
