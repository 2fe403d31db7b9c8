#pragma once

#include <QString>
#include <string>

namespace tessolan {

// A path from the settings: this program stores UTF-8, older settings files Windows-1251.
QString PathSetting(const std::string& stored);

// A path for the settings. On Windows, as the programs this one replaces, in the ANSI code page
// (Windows-1251) when every character fits, so that they read it too; elsewhere, and for a path
// with other characters, UTF-8 keeps it whole.
std::string PathForSetting(const QString& path);

}  // namespace tessolan
