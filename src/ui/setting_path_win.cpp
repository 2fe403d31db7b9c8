/*
 * Stores a path as Windows-1251 if that converts back unchanged, else as UTF-8.
 */
#include "setting_path.h"

#include "text/text_utils.h"

namespace tessolan {

std::string PathForSetting(const QString& path) {
    std::string utf8 = path.toStdString();
    std::string ansi = Utf8ToCp1251(utf8);
    return Cp1251ToUtf8(ansi) == utf8 ? ansi : utf8;
}

}  // namespace tessolan
