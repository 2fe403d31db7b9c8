/*
 * Helpers that give tests a disposable folder, whole-file byte access and a way to check code
 * under ordinary file permissions. What a test leaves in its folder, read-only entries included,
 * is made writable and removed when the TempDir goes. RunUnprivileged gets its answer through a
 * child's exit status, so only files and that one bool come back from fn.
 */
#include "support/test_support.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include "text/text_utils.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tessolan::test {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        m_path = base / ("tessolan-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        // False means the name is already taken, so the loop tries another; other failures throw.
        if (std::filesystem::create_directory(m_path)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only files or folders behind; make them writable so they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    // The walk above visits only what is inside the folder, not the folder itself.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Cp(std::string_view utf8) {
    return Utf8ToCp1251(utf8);
}

bool MakeFifo(const std::filesystem::path& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    std::filesystem::create_directories(path.parent_path());
    return ::mkfifo(path.c_str(), 0644) == 0;
#endif
}

}  // namespace tessolan::test

#include "support/unprivileged.h"

namespace tessolan::test {

bool RunUnprivileged(const std::function<bool()>& fn) {
#ifdef _WIN32
    return fn();
#else
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The group goes first: once the user is changed, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // _exit skips the exit handlers and stream buffers copied from the parent.
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

std::string ErrorText(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace tessolan::test
