/*
 * Turns the definitions of a folder into findings and, when a firmware is given, into the byte
 * ranges where its version text really stands. A definition yields at most one finding, because a
 * failed read or an absent id ends its turn and the loop goes on with the next. The ranges
 * collected here are what CheckAgainstFirmware later guards against being overwritten.
 */
#include "analysis/lint_internal.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_id.h"
#include "text/directory_listing.h"
#include "text/errors.h"
#include "text/path_text.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace tessolan::lint {

std::string FileText(const std::filesystem::path& file, const std::filesystem::path& appDir) {
    const std::filesystem::path relative = file.lexically_relative(appDir);
    // lexically_relative compares names without touching the disk. It returns an empty path when
    // no relative form exists and one that starts with ".." when the file lies outside appDir;
    // both keep the full path.
    if (relative.empty() || *relative.begin() == "..") return PathText(file);
    return PathText(relative);
}

int32_t CheckDefinitions(const std::filesystem::path& fwDir, const std::filesystem::path& appDir,
                         const LintFirmware* firmware, std::vector<LintFinding>& out,
                         std::vector<ByteRange>& identification) {
    int32_t files = 0;
    for (const DirEntry& entry : ListDirectory(fwDir)) {
        if (!IsDefinitionFileName(entry.Name)) continue;
        ++files;
        LintFinding finding;
        finding.File = FileText(entry.Path, appDir);
        std::vector<std::string> lines;
        try {
            lines = SplitLines(ReadWholeFile(entry.Path));
        } catch (const std::exception& e) {
            finding.Code = "definition-unreadable";
            finding.Message = std::string("the definition cannot be read: ") + e.what() +
                              ", and recognising any firmware fails while it is there";
            out.push_back(std::move(finding));
            continue;
        }
        std::size_t index = 0;
        std::optional<std::string> id;
        for (; index < lines.size() && !id; ++index) id = QuotedValueAfter(lines, index, "id=");
        if (!id) {
            finding.Code = "definition-no-id";
            finding.Message = "no line holds a quoted id= value, so the definition recognises no firmware";
            out.push_back(std::move(finding));
            continue;
        }
        --index;
        if (!firmware || *id != firmware->Version || id->empty()) continue;
        const std::optional<int32_t> offset = IdentificationOffset(lines, index);
        const auto count = static_cast<int32_t>(std::min<std::size_t>(id->size(), INT32_MAX));
        // The range counts only if the firmware holds the id there. RangeOf takes hex digits, two
        // per byte, so an id of 5 characters is passed as 10.
        if (offset && ReadFileChars(firmware->Path, *offset, count) == *id)
            identification.push_back(RangeOf(*offset, id->size() * 2));
    }
    return files;
}

}  // namespace tessolan::lint
