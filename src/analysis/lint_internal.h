#pragma once

// The pieces of the collection linter, shared by its source files only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/lint.h"
#include "patchdef/patch_rec.h"
#include "patchdef/patch_state.h"
#include "text/text_utils.h"

namespace tessolan::lint {

inline constexpr std::size_t kOwn = static_cast<std::size_t>(-1);  // Pack of a block's own change

// The element of a record a finding is about, so its line can be looked up afterwards.
struct Where {
    enum class Kind { File, Change, Option, IconSet } What = Kind::File;
    std::size_t Block = 0;
    std::size_t Pack = kOwn;  // changes only
    std::size_t Item = 0;

    auto Key() const { return std::tie(What, Block, Pack, Item); }
    bool operator<(const Where& other) const { return Key() < other.Key(); }
};

// A finding whose line is still to be looked up.
struct PendingFinding {
    LintFinding Finding;
    Where At;
};

// The line on which each element of a record starts, and the line of a reading failure.
struct RecordLines {
    std::map<Where, int32_t> Elements;
    std::optional<int32_t> FailureLine;
};

// Reads the file again line by line with the patch reader's own steps, noting where each change,
// option and icon set is appended and where a failure is thrown. Never throws.
RecordLines ScanLines(const std::filesystem::path& file);

// The checks of one record that need nothing but the record: hex texts, lengths, undo data,
// overlaps inside a data block, option values and icon sets. Every data block is checked.
void CheckRecord(const TPatchRec& record, std::vector<PendingFinding>& out);

// The checks of the data blocks for the firmware's version against its size and identification
// bytes. Blocks for other versions are passed over.
void CheckAgainstFirmware(const TPatchRec& record, const std::string& version, int64_t firmwareSize,
                          const std::vector<ByteRange>& identification, std::vector<PendingFinding>& out);

// Checks every definition in fwDir (entries ending in "rxt" or "bpf"); returns how many were read and
// appends, when firmware is given, the identification ranges that match it.
int32_t CheckDefinitions(const std::filesystem::path& fwDir, const std::filesystem::path& appDir,
                         const LintFirmware* firmware, std::vector<LintFinding>& out,
                         std::vector<ByteRange>& identification);

// The text of a file name for findings: relative to appDir when the file lies inside it.
std::string FileText(const std::filesystem::path& file, const std::filesystem::path& appDir);

}  // namespace tessolan::lint
