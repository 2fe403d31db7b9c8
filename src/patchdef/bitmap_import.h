#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "patchdef/expansion_budget.h"
#include "patchdef/patch_rec.h"
#include "text/text_file.h"

namespace tessolan {

// The full paths of the files in folder whose names end in ".bmp" (any letter case), in the order of
// the directory listing. Sub-folders are left out; a folder that cannot be listed gives none. A
// non-empty folder without a trailing separator gets one; an empty folder means the current one.
std::vector<std::string> ListBitmapFiles(const std::string& folder);

// The folder part of a file name: everything up to and including the last path separator.
std::string FolderPart(const std::string& fileName);

// Why a bitmap with these header fields is no icon: its kind, such as "32-bit bitmap" or "8-bit
// bitmap (compression method 1)"; empty for an uncompressed 24-bit one, the only kind decoded.
std::string BitmapFormatProblem(uint16_t bitCount, uint32_t compression);

// A bitmap of an icon set's size that was left out for its format.
struct SkippedBitmap {
    std::string Path;
    std::string Problem;  // as BitmapFormatProblem gives it
};

// Bitmaps read during one load: each file's header is read once and its icon pixel text decoded
// at most once, however many icon sets ask for it. Files are only read, never written.
class BitmapIconCache {
public:
    // The sorted bitmap list of a folder, listed on first use.
    const std::vector<std::string>& SortedBitmaps(const std::string& folder);

    // Whether the bitmap at path is an uncompressed 24-bit picture of width x height pixels (sizes
    // of 0 or below never match), from its header alone; one of that size in another format is
    // noted in Skipped. A file that cannot be opened, or whose header runs past its compression
    // field, throws InOutError (100 for a file too short); so does a match whose pixel rows run past
    // its end, which is found from the file's size before anything of the picture's size is
    // allocated.
    bool Matches(const std::string& path, int32_t width, int32_t height);

    // The icon pixel text of the bitmap at path when it Matches width x height, else nullptr;
    // decoded on first use. Failures as for Matches.
    const std::string* IconText(const std::string& path, int32_t width, int32_t height);

    // The bitmaps Matches left out for their format although their size was asked for, each once,
    // in the order first met.
    const std::vector<SkippedBitmap>& Skipped() const { return m_skipped; }

private:
    struct Entry {
        int32_t Width = 0;
        int32_t Height = 0;
        uint32_t PixelOffset = 0;
        uint64_t FileSize = 0;
        std::string FormatProblem;
        bool NotedSkipped = false;
        std::optional<std::string> Text;
    };
    Entry& Header(const std::string& path);
    std::map<std::string, std::vector<std::string>> m_folders;
    std::map<std::string, Entry> m_files;
    std::vector<SkippedBitmap> m_skipped;
    // The file whose header was read last, kept open for its pixels, so that a bitmap that matches
    // is opened once.
    std::string m_openPath;
    std::optional<InputFile> m_open;
};

// Builds the resource pack of icon set index of the record's first data block from the bitmaps
// beside the record's file (nothing when the folder holds fewer files than the set's Count). A
// failing bitmap throws InOutError, and a bitmap whose icon would take the file past the budget's
// limit TessolanError before it is decoded; either leaves the pack with the icons appended before
// it.
void ImportBitmapIcons(TPatchRec& record, int index, BitmapIconCache& cache, ExpansionBudget& budget);
// The same with a budget and a cache of its own.
void ImportBitmapIcons(TPatchRec& record, int index);

// Imports icons for every icon set of the first data block that no resource pack change covers,
// counting them in budget (one of its own when none is given).
void CompleteResourceMaps(TPatchRec& record, BitmapIconCache& cache, ExpansionBudget& budget);
void CompleteResourceMaps(TPatchRec& record, BitmapIconCache& cache);

}  // namespace tessolan
