#pragma once

#include <QColor>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "session/views.h"

namespace tessolan {

// A Windows-1251 text of the core, for display.
QString Ui(std::string_view cp1251);

// A failure's text for display. Texts of the core are Windows-1251, but file paths inside them
// come from the file system in UTF-8; a text that is valid UTF-8 is taken as such.
QString FailureText(std::string_view text);

QColor ToQColor(RgbColor color);

// The program's version from the build ("2.8.0"), and the window's title while no firmware is
// open, which shows its first two numbers ("Tessolan v2.8").
const char* ProgramVersion();
QString DesignedTitle();

// Paths typed or chosen in the window are Unicode; the file system takes them as UTF-8.
std::filesystem::path ToPath(const QString& text);

}  // namespace tessolan
