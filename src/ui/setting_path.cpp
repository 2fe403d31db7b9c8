/*
 * Decodes a stored path as UTF-8 and, when its bytes are not valid UTF-8, through Ui.
 */
#include "setting_path.h"

#include <QStringDecoder>

#include "ui_text.h"

namespace tessolan {

QString PathSetting(const std::string& stored) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(stored));
    return utf8.hasError() ? Ui(stored) : text;
}

}  // namespace tessolan
