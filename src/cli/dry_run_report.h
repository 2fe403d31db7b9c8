#pragma once

#include <cstdint>
#include <vector>

#include <utility>
#include "session/views.h"

namespace tessolan::cli {

// What an install or remove would do, from a dry run's results and plan: per named patch its action
// (install, remove, skip) with the reason, the questions and the answers given, and the writes
// (offset, bytes there now, bytes written); the conflicts among the named patches; and the exit
// code the real run would have, which the caller returns too.
struct DryRunReport {
    const tessolan::Catalogue& Patches;
    const std::vector<int32_t>& Named;
    const std::vector<PatchApplyResult>& Results;
    const ApplyPlan& Plan;
    const std::vector<std::pair<ApplyQuestion, bool>>& Questions;  // asked, with the answers given
    bool Install = true;
    int ExitCode = 0;
    std::vector<PatchConflict> Conflicts = {};  // among the named patches
};

void PrintDryRun(const DryRunReport& report, bool json);

}  // namespace tessolan::cli
