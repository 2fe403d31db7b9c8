/*
 * Converts the core's texts and colours to Qt's types and window text to file paths, with UTF-8 as
 * the step between in both directions for text.
 */
#include "ui_text.h"

#include <QByteArray>

#include "text/path_text.h"
#include "text/text_utils.h"

namespace tessolan {

QString Ui(std::string_view cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

QString FailureText(std::string_view text) {
    return QString::fromStdString(FailureTextToUtf8(text));
}

QColor ToQColor(RgbColor color) {
    return QColor(color.Red, color.Green, color.Blue);
}

const char* ProgramVersion() {
    return TESSOLAN_VERSION;
}

QString DesignedTitle() {
    // The two literals are joined by the compiler, so TESSOLAN_VERSION_SHORT must itself be a
    // string literal.
    return QStringLiteral("Tessolan v" TESSOLAN_VERSION_SHORT);
}

std::filesystem::path ToPath(const QString& text) {
    return PathFromText(text.toStdString());  // UTF-8, so Windows keeps every character
}

}  // namespace tessolan
