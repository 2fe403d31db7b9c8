#pragma once

#include <streambuf>

namespace tessolan::cli {

// std::cout's buffer while a command runs: the C library's stdout, as the standard one, but it keeps
// the error number of the first write that fails. Seen only at exit, the stream's error flag no
// longer tells why: the number is lost to the calls made since.
class CheckedStdout : public std::streambuf {
public:
    // Flushes stdout; then the error number of the first failed write, 0 when every write arrived.
    int Finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void Check();
    int m_error = 0;
};

}  // namespace tessolan::cli
