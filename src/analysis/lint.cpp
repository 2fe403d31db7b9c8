/*
 * Checks the firmware definitions and patch files below a program folder and gathers what is wrong
 * into one report. LintCollection runs in three stages: the definitions, then each patch file by
 * itself in parallel, then the comparisons between files, which need all the records read. Paths,
 * names, records and findings share one index per patch file throughout. Findings wait in
 * FileFindings until the end, where they are merged in the order of the file list.
 */
#include "analysis/lint.h"

#include <algorithm>
#include <climits>
#include <set>
#include <system_error>
#include <unordered_map>

#include "analysis/conflicts.h"
#include "analysis/lint_internal.h"
#include "base/file_buffer.h"
#include "base/parallel_for.h"
#include "catalogue/build_settings.h"
#include "catalogue/patch_files.h"
#include "patchdef/bitmap_import.h"
#include "patchdef/patch_reader.h"
#include "text/errors.h"
#include "text/path_text.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

using lint::PendingFinding;
using lint::Where;

// Per patch file: the findings about it, and whether its record was read whole.
struct FileFindings {
    std::vector<PendingFinding> Own;    // located in the file, lines looked up later
    std::vector<LintFinding> Crossing;  // about the file and another one
    std::vector<LintFinding> Bitmaps;   // about the bitmaps beside it that its icon sets left out
    // Stays false when loading threw; the comparisons between files then pass over the record,
    // which has been reset to an empty one.
    bool Read = false;
};

// The finding names the bitmap itself as its file, not the patch file that led to it, so several
// patch files can yield the same finding; LintCollection keeps the first.
void NoteSkippedBitmaps(const BitmapIconCache& bitmaps, const std::filesystem::path& appDir,
                        std::vector<LintFinding>& out) {
    for (const SkippedBitmap& skipped : bitmaps.Skipped()) {
        LintFinding& finding = out.emplace_back();
        finding.File = lint::FileText(PathFromText(skipped.Path), appDir);
        finding.Severity = LintSeverity::Warning;
        finding.Code = "unusable-bitmap";
        finding.Message =
            skipped.Problem +
            " of an icon set's size: only uncompressed 24-bit bitmaps are used as icons, so it is left out";
    }
}

// Throws instead of returning a size when the file cannot be queried; any failure other than a
// missing file is given the access denied code.
int64_t FileSize(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw InOutError(ec == std::errc::no_such_file_or_directory ? kErrFileNotFound : kErrAccessDenied);
    return static_cast<int64_t>(size);
}

void FindDuplicates(const std::vector<TPatchRec>& records, const std::vector<std::string>& names,
                    std::vector<FileFindings>& files) {
    std::unordered_map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!files[i].Read || records[i].Id.empty()) continue;
        // The zero character keeps the two parts apart: id "ab" with version "c" and id "a" with
        // version "bc" would otherwise both become "ABC". try_emplace leaves an existing entry
        // alone, so with three equal files the second and the third both refer to the first.
        // Letter case makes no difference.
        const auto [it, added] = first.try_emplace(UpperText(records[i].Id) + '\0' + UpperText(records[i].Version), i);
        if (added) continue;
        LintFinding& finding = files[i].Crossing.emplace_back();
        finding.Severity = LintSeverity::Warning;
        finding.Code = "duplicate-id-version";
        finding.Message = "the id \"" + records[i].Id + "\" and the version \"" + records[i].Version +
                          "\" are also those of";
        finding.Related = names[it->second];
    }
}

// The conflicts among the patches the catalogue would keep for the version; takes the records apart.
void FindFileConflicts(std::vector<TPatchRec>& records, const std::string& version,
                       const std::vector<std::string>& names, std::vector<FileFindings>& files) {
    std::vector<TPatchRec> kept;
    // Maps a position in kept back to the file's index, because the skipped files make the two
    // differ: if file 0 is skipped, kept[0] is file 1. FindConflicts reports positions in kept.
    std::vector<std::size_t> fileOf;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!files[i].Read) continue;
        // Blocks for other firmware versions go first, so changes that are not for this version
        // cannot count as conflicts; a record with no block left is dropped.
        std::erase_if(records[i].Data, [&](const TDataRec& block) { return block.Firmware != version; });
        if (records[i].Data.empty()) continue;
        kept.push_back(std::move(records[i]));
        fileOf.push_back(i);
    }
    for (const PatchConflict& conflict : FindConflicts(kept)) {
        std::string offsets;
        for (int32_t offset : conflict.Offsets) offsets += (offsets.empty() ? "" : ", ") + HexOffset(offset);
        // A pair is reported once, at the file of A, with B's file as the related one. The message
        // ends in "in" because that file name is meant to follow it.
        LintFinding& finding = files[fileOf[static_cast<std::size_t>(conflict.A)]].Crossing.emplace_back();
        finding.Severity = LintSeverity::Warning;
        finding.Code = "conflict";
        finding.Message = "conflicts with the patch \"" + kept[static_cast<std::size_t>(conflict.B)].Title + "\" (" +
                          (conflict.Kind == ConflictKind::WriteWrite ? "write-write" : "breaks-undo") + " at " +
                          offsets + ") in";
        finding.Related = names[fileOf[static_cast<std::size_t>(conflict.B)]];
    }
}

// The file is scanned for line numbers only when there is something to locate, so a file without
// findings costs no second pass. A finding about the file as a whole gets the line of the failure;
// one whose element is not found keeps the line it had.
void LookUpLines(const std::filesystem::path& file, std::vector<PendingFinding>& findings) {
    if (findings.empty()) return;
    const lint::RecordLines lines = lint::ScanLines(file);
    for (PendingFinding& pending : findings) {
        if (pending.At.What == Where::Kind::File) {
            pending.Finding.Line = lines.FailureLine;
        } else if (const auto it = lines.Elements.find(pending.At); it != lines.Elements.end()) {
            pending.Finding.Line = it->second;
        }
    }
}

// A file's findings by line, those without a line last, otherwise in the order found.
void AppendByLine(std::vector<LintFinding> findings, std::vector<LintFinding>& out) {
    std::stable_sort(findings.begin(), findings.end(), [](const LintFinding& a, const LintFinding& b) {
        return a.Line.value_or(INT32_MAX) < b.Line.value_or(INT32_MAX);
    });
    for (LintFinding& finding : findings) out.push_back(std::move(finding));
}

}  // namespace

// Warnings alone leave this false, as does an empty report.
bool LintReport::HasErrors() const {
    return std::any_of(Findings.begin(), Findings.end(),
                       [](const LintFinding& f) { return f.Severity == LintSeverity::Error; });
}

LintReport LintCollection(const std::filesystem::path& appDir, const LintFirmware* firmware) {
    LintReport report;
    std::vector<ByteRange> identification;
    // Runs before the patch files because identification is filled for CheckAgainstFirmware, which
    // the parallel loop below calls with it.
    report.Files += lint::CheckDefinitions(appDir / "FW", appDir, firmware, report.Findings, identification);
    const int64_t firmwareSize = firmware ? FileSize(firmware->Path) : 0;

    const std::vector<std::filesystem::path> paths = ListPatchFiles(appDir / "Patches");
    std::vector<std::string> names(paths.size());
    std::vector<TPatchRec> records(paths.size());
    std::vector<FileFindings> files(paths.size());
    report.Files += static_cast<int32_t>(paths.size());
    // Each file is read and checked on its own, into its own slots, so the files are spread over
    // the cores like the catalogue build's and the report does not depend on which thread read what.
    ParallelFor<FileBuffer>(paths.size(), BuildThreads(0), [&](std::size_t i, FileBuffer& buffer) {
        names[i] = lint::FileText(paths[i], appDir);
        // One cache per file, so that threads share none and Skipped() speaks of this file's
        // bitmaps only.
        BitmapIconCache bitmaps;
        try {
            LoadPatchFile(paths[i], records[i], buffer, bitmaps);
        } catch (const std::exception& e) {
            // What was read before the failure is no fair ground for further findings.
            records[i] = TPatchRec{};
            PendingFinding& pending = files[i].Own.emplace_back();
            pending.Finding.Code = "unreadable-file";
            pending.Finding.Message = e.what();
            LookUpLines(paths[i], files[i].Own);
            return;
        }
        // Set only once loading has returned without throwing, so a record cut short never reaches
        // the comparisons.
        files[i].Read = true;
        NoteSkippedBitmaps(bitmaps, appDir, files[i].Bitmaps);
        lint::CheckRecord(records[i], files[i].Own);
        if (firmware)
            lint::CheckAgainstFirmware(records[i], firmware->Version, firmwareSize, identification, files[i].Own);
        LookUpLines(paths[i], files[i].Own);
    });
    // Must come before FindFileConflicts, which removes data blocks and moves records away,
    // leaving no dependable id or version to compare.
    FindDuplicates(records, names, files);
    if (firmware) FindFileConflicts(records, firmware->Version, names, files);

    std::set<std::string> bitmapsNamed;  // a bitmap that patch files in one folder share, once
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::vector<LintFinding> findings;
        for (PendingFinding& pending : files[i].Own) findings.push_back(std::move(pending.Finding));
        for (LintFinding& finding : files[i].Crossing) findings.push_back(std::move(finding));
        // Own and crossing findings get their file name here; the bitmap findings are left out of
        // this loop because they already carry the bitmap's name.
        for (LintFinding& finding : findings) finding.File = names[i];
        AppendByLine(std::move(findings), report.Findings);
        // Bitmap findings follow the file's sorted ones, and a bitmap already named under an
        // earlier file is not repeated.
        for (LintFinding& finding : files[i].Bitmaps)
            if (bitmapsNamed.insert(finding.File).second) report.Findings.push_back(std::move(finding));
    }
    return report;
}

}  // namespace tessolan
