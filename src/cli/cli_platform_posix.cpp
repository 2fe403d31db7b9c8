#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "cli_platform.h"

namespace tessolan::cli {

void PrepareProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

std::filesystem::path ExecutableFile() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::filesystem::path EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return {};
    return std::filesystem::path(value);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool IsFileSizeLimit(int code) {
    // The POSIX side passes the system's number on as the I/O error's code.
    return code == EFBIG;
}

std::unique_ptr<std::streambuf> ConsoleBuffer(int /*stream*/) {
    return nullptr;  // terminals take UTF-8 as it is
}

}  // namespace tessolan::cli
