#include "text/errors.h"

#include <utility>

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

FileError::FileError(const std::string& text, std::string file, std::string reason)
    : TessolanError(text), m_file(std::move(file)), m_reason(std::move(reason)) {}

InOutError::InOutError(int code) : TessolanError(TextFor(code)), m_code(code) {}

namespace {

struct NamedCode {
    int Code;
    const char* Text;
};

constexpr NamedCode kNamedCodes[] = {
    {kErrFileNotFound, "File not found"},           {kErrInvalidFilename, "Invalid filename"},
    {kErrTooManyOpenFiles, "Too many open files"},  {kErrAccessDenied, "File access denied"},
    {kErrReadBeyondEnd, "Read beyond end of file"}, {kErrDiskFull, "Disk full"},
};

constexpr std::string_view kNumbered = "I/O error ";

}  // namespace

std::string InOutError::TextFor(int code) {
    for (const NamedCode& named : kNamedCodes)
        if (named.Code == code) return named.Text;
    return std::string(kNumbered) + std::to_string(code);
}

bool InOutError::IsInOutText(std::string_view text) {
    for (const NamedCode& named : kNamedCodes)
        if (text == named.Text) return true;
    if (!text.starts_with(kNumbered)) return false;
    text.remove_prefix(kNumbered.size());
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace tessolan
