#include "text/errors.h"

namespace tessolan {

std::string VisibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown;
}

ConversionError::ConversionError(const std::string& text)
    : TessolanError("'" + VisibleText(text) + "' is not a valid integer value") {}

InOutError::InOutError(int code) : TessolanError(TextFor(code)), m_code(code) {}

std::string InOutError::TextFor(int code) {
    switch (code) {
    case kErrFileNotFound: return "File not found";
    case kErrInvalidFilename: return "Invalid filename";
    case kErrTooManyOpenFiles: return "Too many open files";
    case kErrAccessDenied: return "File access denied";
    case kErrReadBeyondEnd: return "Read beyond end of file";
    case kErrDiskFull: return "Disk full";
    default: return "I/O error " + std::to_string(code);
    }
}

}  // namespace tessolan
