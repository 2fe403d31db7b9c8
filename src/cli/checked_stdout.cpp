/*
 * Passes stream output on to C's stdout and keeps the first error met. Each write and flush is
 * followed by Check, and Finish flushes before it returns the code, because buffered text may fail
 * only then.
 */
#include "checked_stdout.h"

#include <cerrno>
#include <cstdio>

namespace tessolan::cli {

int CheckedStdout::Finish() {
    sync();
    return m_error;
}

CheckedStdout::int_type CheckedStdout::overflow(int_type c) {
    // An eof argument carries no character to write; not_eof gives a value that counts as success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const int put = std::fputc(traits_type::to_char_type(c), stdout);
    Check();
    return put == EOF ? traits_type::eof() : c;
}

std::streamsize CheckedStdout::xsputn(const char* text, std::streamsize count) {
    const std::size_t put = std::fwrite(text, 1, static_cast<std::size_t>(count), stdout);
    Check();
    // A count below the requested one tells the stream that the write failed.
    return static_cast<std::streamsize>(put);
}

int CheckedStdout::sync() {
    const int flushed = std::fflush(stdout);
    Check();
    return flushed == 0 ? 0 : -1;
}

void CheckedStdout::Check() {
    // Right after the call that failed, errno is still the write's own.
    if (m_error == 0 && std::ferror(stdout)) m_error = errno != 0 ? errno : EIO;
}

}  // namespace tessolan::cli
