/*
 * Builds the messages of the error classes and turns I/O messages back into codes. TextFor looks a
 * code up in a table and falls back to a numbered form; CodeOfText reads both forms, so the two
 * must change together.
 */
#include "text/errors.h"

#include <utility>

namespace tessolan {

// A zero byte would end the message early for readers of what(), a C string, so it is spelled as a
// backslash and a 0.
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

// Only the message gets the visible form; m_text keeps the text as it came.
ConversionError::ConversionError(const std::string& text)
    : TessolanError("'" + VisibleText(text) + "' is not a valid integer value"), m_text(text) {}

FileError::FileError(const std::string& text, std::string file, std::string reason, std::exception_ptr cause)
    : TessolanError(text), m_file(std::move(file)), m_reason(std::move(reason)), m_cause(std::move(cause)) {}

CannotOpenError::CannotOpenError(const std::string& text, std::string file, std::exception_ptr cause)
    : FileError(text, std::move(file), "Cannot open file", std::move(cause)) {}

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

// Used for both writing and parsing; the trailing blank belongs to it, since digits or a minus
// sign must follow at once.
constexpr std::string_view kNumbered = "I/O error ";

}  // namespace

std::string InOutError::TextFor(int code) {
    for (const NamedCode& named : kNamedCodes)
        if (named.Code == code) return named.Text;
    return std::string(kNumbered) + std::to_string(code);
}

bool InOutError::IsInOutText(std::string_view text) {
    return CodeOfText(text).has_value();
}

std::optional<int> InOutError::CodeOfText(std::string_view text) {
    for (const NamedCode& named : kNamedCodes)
        if (text == named.Text) return named.Code;
    if (!text.starts_with(kNumbered)) return std::nullopt;
    text.remove_prefix(kNumbered.size());
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    // At most nine digits, so the largest value, 999999999, fits an int and the loop below cannot
    // overflow. A lone minus sign is refused as empty.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int code = 0;
    // "I/O error -12" goes through 1 and 12, and the sign then gives -12.
    for (const char c : text) code = code * 10 + (c - '0');
    return negative ? -code : code;
}

}  // namespace tessolan
