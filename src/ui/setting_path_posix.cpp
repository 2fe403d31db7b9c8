/*
 * Stores a path as UTF-8, whatever characters it holds.
 */
#include "setting_path.h"

namespace tessolan {

std::string PathForSetting(const QString& path) {
    return path.toStdString();
}

}  // namespace tessolan
