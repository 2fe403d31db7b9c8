#pragma once

#include <filesystem>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace tessolan::cli {

// What differs between the systems in running the command line.

// Makes a failed write a failure the command reports: a file-size limit or a closed output pipe
// must not end the program silently half way (and the journal then undoes the write).
void PrepareProcess();

// The executable's own file; empty when the system does not tell.
std::filesystem::path ExecutableFile();

// The environment variable as a path; empty when it is not set or empty.
std::filesystem::path EnvironmentPath(const char* name);

// The program's arguments as UTF-8, argv[0] first.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Whether the code is the system's for a write past the file-size limit (RLIMIT_FSIZE); Windows has
// no such limit.
bool IsFileSizeLimit(int code);

// A buffer that shows UTF-8 text on the console the stream writes to (1 for stdout, 2 for stderr)
// whatever the console's code page; nullptr when the stream goes elsewhere (a file, a pipe), where
// the UTF-8 bytes go as they are.
std::unique_ptr<std::streambuf> ConsoleBuffer(int stream);

}  // namespace tessolan::cli
