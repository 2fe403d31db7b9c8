#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "operations/power_cut_recorder.h"

namespace tessolan::test {

// The disk states a power cut could leave behind a recorded run, in the manner of the crash
// checkers that replay a trace of system calls. A flush of a file puts its earlier writes and
// truncations on disk, a flush of the folder its earlier creations, unlinks and renames. Of the
// calls after that, any may or may not have reached the disk before the cut, in any combination,
// and a write may have left only some of its first bytes.
struct CrashState {
    FolderFiles Files;
    std::string How;  // where the cut came and what became of every call not yet flushed
};

// Combinations of fates up to this many are all tried; beyond it, all lost, all kept, every run of
// kept calls from the first one on, and kSampledStates combinations drawn with a fixed seed.
inline constexpr std::size_t kExhaustiveStates = 1024;
inline constexpr std::size_t kSampledStates = 512;

// The distinct states a power cut after the first cut calls of the recording could leave.
std::vector<CrashState> CrashStatesAt(const FolderRecording& recording, std::size_t cut);

// The folder with every recorded call on disk: what the run left.
FolderFiles ReplayEverything(const FolderRecording& recording);

}  // namespace tessolan::test
