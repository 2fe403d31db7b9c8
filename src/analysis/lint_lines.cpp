#include "analysis/lint_internal.h"
#include "patchdef/patch_line_scanner.h"
#include "patchdef/patch_semantics.h"
#include "text/text_file.h"

namespace tessolan::lint {

namespace {

// Gives every element of the record that has no line yet the line just read. Elements are only
// ever appended, so those without a line are the ones the line added.
class LineNotes {
public:
    explicit LineNotes(RecordLines& lines) : m_lines(lines) {}

    void AfterLine(const TPatchRec& record, int32_t line) {
        for (std::size_t b = 0; b < record.Data.size(); ++b) {
            const TDataRec& block = record.Data[b];
            Note(Where::Kind::Change, b, kOwn, block.Changes.size(), line);
            for (std::size_t p = 0; p < block.Respacks.size(); ++p)
                Note(Where::Kind::Change, b, p, block.Respacks[p].Changes.size(), line);
            Note(Where::Kind::Option, b, kOwn, block.Options.size(), line);
            Note(Where::Kind::IconSet, b, kOwn, block.Resmaps.size(), line);
        }
    }

private:
    void Note(Where::Kind kind, std::size_t block, std::size_t pack, std::size_t count, int32_t line) {
        std::size_t& noted = m_counts[{kind, block, pack, 0}];
        for (; noted < count; ++noted) m_lines.Elements[{kind, block, pack, noted}] = line;
    }

    RecordLines& m_lines;
    std::map<Where, std::size_t> m_counts;  // elements noted so far, per list
};

}  // namespace

RecordLines ScanLines(const std::filesystem::path& file) {
    RecordLines lines;
    try {
        const std::vector<std::string> text = SplitLines(ReadWholeFile(file));
        TPatchRec record;
        PatchSemantics semantics(record);
        LineNotes notes(lines);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto line = static_cast<int32_t>(i + 1);
            try {
                ScanPatchLine(text[i], semantics);
            } catch (...) {
                lines.FailureLine = line;
                notes.AfterLine(record, line);
                return lines;
            }
            notes.AfterLine(record, line);
        }
    } catch (...) {
        // The lines are a help for the reader of a finding; without them it still stands.
    }
    return lines;
}

}  // namespace tessolan::lint
