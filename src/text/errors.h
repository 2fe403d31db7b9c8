#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessolan {

// Base of every failure the core raises. what() is the exact text shown to the user.
class TessolanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure of one file among many (a patch file of the collection, a definition, the journal).
// what() is the text the window shows; File() and Reason() let the command line say "FILE: reason"
// as other command-line tools do. File() is empty when the file is the one the caller works on.
// Cause() is the failure that Reason() words, when there is one (an InOutError, a ConversionError),
// so that a front end can word it in its own language.
class FileError : public TessolanError {
public:
    FileError(const std::string& text, std::string file, std::string reason, std::exception_ptr cause = nullptr);
    const std::string& File() const noexcept { return m_file; }  // the name as the text gives it
    const std::string& Reason() const noexcept { return m_reason; }
    const std::exception_ptr& Cause() const noexcept { return m_cause; }

private:
    std::string m_file;
    std::string m_reason;
    std::exception_ptr m_cause;
};

// A file that could not be opened at all (a definition): "Cannot open file".
class CannotOpenError : public FileError {
public:
    CannotOpenError(const std::string& text, std::string file, std::exception_ptr cause);
};

// A text that is no valid integer: "'%s' is not a valid integer value", a NUL in the text shown as \0.
class ConversionError : public TessolanError {
public:
    explicit ConversionError(const std::string& text);
    const std::string& Text() const noexcept { return m_text; }  // the text as read, NULs and all

private:
    std::string m_text;
};

// An input/output failure with its code; the text follows the code table
// ("File not found", "Read beyond end of file", "I/O error %d", ...).
class InOutError : public TessolanError {
public:
    explicit InOutError(int code);
    int Code() const noexcept { return m_code; }
    static std::string TextFor(int code);
    // Whether text is one that TextFor gives, for failures passed on as text alone.
    static bool IsInOutText(std::string_view text);
    // The code whose text TextFor gives; none for another text.
    static std::optional<int> CodeOfText(std::string_view text);

private:
    int m_code;
};

// A text from a file as a failure text can show it: what() is a C string, so a NUL inside would end
// the message there; it is shown as \0.
std::string VisibleText(std::string_view text);

// Input/output codes the program reports.
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrInvalidFilename = 3;
inline constexpr int kErrTooManyOpenFiles = 4;
inline constexpr int kErrAccessDenied = 5;
inline constexpr int kErrSharingViolation = 32;
inline constexpr int kErrReadBeyondEnd = 100;
inline constexpr int kErrDiskFull = 101;
inline constexpr int kErrFileNotOpen = 103;
inline constexpr int kErrNegativeSeek = 131;  // positioning outside the signed 32-bit range

}  // namespace tessolan
