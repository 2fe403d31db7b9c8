#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessolan {

enum class LintSeverity { Error, Warning };

// One problem found in the program folder.
struct LintFinding {
    std::string File;             // PathText of the file, relative to the program folder when inside it
    std::optional<int32_t> Line;  // 1-based, where the element or the failure is known to be
    LintSeverity Severity = LintSeverity::Error;
    std::string Code;     // short kebab-case name, such as "length-mismatch"
    std::string Message;  // Windows-1251, like the texts of the patch files it quotes
    std::string Related;  // PathText of another file the message ends by naming, or empty
};

struct LintReport {
    // Definitions first, then patch files in list order, each followed by the bitmaps beside it
    // that its icon sets left out and no earlier file did.
    std::vector<LintFinding> Findings;
    int32_t Files = 0;  // definition and patch files read

    bool HasErrors() const;
};

// The firmware the collection is checked against; Version is the one recognised for it.
struct LintFirmware {
    std::filesystem::path Path;
    std::string Version;
};

// Checks every definition in appDir/FW and every patch file under appDir/Patches, reading each
// file on its own, so a file that cannot be read is a finding and the others are still checked.
// With a firmware, also the data blocks for its version against its size and identification bytes,
// and the conflicts among the patches the catalogue would hold. Never writes. A firmware whose
// size cannot be taken throws InOutError.
LintReport LintCollection(const std::filesystem::path& appDir, const LintFirmware* firmware = nullptr);

}  // namespace tessolan
