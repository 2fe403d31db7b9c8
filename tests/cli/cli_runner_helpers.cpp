/*
 * Forks; the child sends stdout and stderr to files, sets up its environment and executes the
 * program, while the parent waits for its end before reading those files back. An exit code of 127
 * can mean that the program could not be started, and -1 that it did not exit normally, as when a
 * signal ended it.
 */
#include "cli/cli_runner.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace tessolan::test {

CliResult RunCli(const std::vector<std::string>& args, long fileSizeLimit, const std::filesystem::path& stdoutTo,
                 const char* lang) {
    TempDir dir;
    const auto outPath = stdoutTo.empty() ? dir / "out" : stdoutTo;
    const auto errPath = dir / "err";
    CliResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (fileSizeLimit >= 0) {
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            // Set before execv, which keeps it; the files that capture stdout and stderr fall
            // under it too.
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", lang, 1);
        std::vector<char*> argv;
        std::string program = TESSOLAN_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        // argv points into these strings, so copy must stay unchanged until execv.
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stdoutTo.empty()) result.Out = ReadFile(outPath);
    result.Err = ReadFile(errPath);
    return result;
}

}  // namespace tessolan::test
