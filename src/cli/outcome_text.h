#pragma once

#include <filesystem>
#include <string>

#include "session/firmware_session.h"

namespace tessolan::cli {

// What became of one patch, in the command line's words: "installed", "removed", "options set",
// "already installed" (or "already removed", "options already set"), "skipped", "failed".
std::string OutcomeWord(const PatchApplyResult& result, bool install);

// Why a patch was skipped, ready to follow its name: " (undo data differ)", " (conflicts with
// the installed patch ...)", ...
std::string SkipReasonText(const PatchApplyResult& result, const Catalogue& catalogue);

// The line for one patch the action concerned: "WORD: [id] title", with why when it was not written.
std::string OutcomeLine(const PatchApplyResult& result, const Catalogue& catalogue, bool install,
                        const std::filesystem::path& firmware);

}  // namespace tessolan::cli
