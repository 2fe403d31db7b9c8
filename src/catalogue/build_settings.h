#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <stop_token>

namespace tessolan {

class HexTextArena;

// What a caller on another thread may ask of a running build.
struct BuildControl {
    // A stop request ends the build before its next patch file with BuildCancelled.
    std::stop_token Stop;
    // Called once per patch file read, from the build's threads (from several at once), with the
    // files read so far and the files listed so far (which grows until the listing ends).
    std::function<void(std::size_t done, std::size_t total)> Progress;
};

// Thrown by a build whose stop was requested; the catalogue is left empty.
class BuildCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "catalogue build cancelled"; }
};

// How a build runs; none of it changes what the build gives.
struct BuildSettings {
    // The threads that read the patch files and the firmware: 0 means one per processor core.
    unsigned Threads = 0;
    // The arena the long texts read go into, when given.
    HexTextArena* Arena = nullptr;
    // Who watches the build and may stop it, when given.
    const BuildControl* Control = nullptr;
};

// The threads a build uses when threads are asked for: 0 means one per processor core.
unsigned BuildThreads(unsigned wanted);

}  // namespace tessolan
