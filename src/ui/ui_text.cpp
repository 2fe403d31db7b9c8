#include "ui_text.h"

#include <QByteArray>

#include "text/path_text.h"
#include "text/text_utils.h"

namespace tessolan {

QString Ui(std::string_view cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

namespace {

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= text.size() && extra > 0) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

QString FailureText(std::string_view text) {
    if (IsValidUtf8(text)) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return Ui(text);
}

QColor ToQColor(RgbColor color) {
    return QColor(color.Red, color.Green, color.Blue);
}

std::filesystem::path ToPath(const QString& text) {
    return PathFromText(text.toStdString());  // UTF-8, so Windows keeps every character
}

}  // namespace tessolan
