#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "patchdef/patch_rec.h"

namespace tessolan {

// Which patches the state control lets through.
enum class StateFilter {
    All,
    Installed,
    NotInstalled,
    Marked,        // a change of state is pending
    Partial,       // not installed, but some of its changes are in the firmware
    WithConflicts  // conflicts with another patch of the catalogue
};

// What the state filter needs beyond the records, found by the caller's analysis (one entry per patch).
struct PatchFacts {
    bool Partial = false;
    bool Conflicts = false;
};

// Finds patches by a text: the text is a match when it occurs, without regard to letter case
// (UpperText, so Cyrillic and ё/Ё too), in the title, id, group, an author's nickname or full name,
// or the description of a patch. The upper-cased texts are prepared once per catalogue, so each
// change of the search text only scans them.
class PatchFilter {
public:
    explicit PatchFilter(const std::vector<TPatchRec>& patches);

    // For each patch of the catalogue it was made for: whether it matches the text (Windows-1251;
    // empty matches everything) and the state. facts is needed only for Partial and WithConflicts;
    // a patch without an entry there has neither.
    std::vector<bool> Match(const std::vector<TPatchRec>& patches, std::string_view text, StateFilter state,
                            const std::vector<PatchFacts>& facts = {}) const;

private:
    std::vector<std::string> m_searchTexts;  // per patch: its searched fields, upper-cased, apart
};

// Whether a patch passes the state filter.
bool MatchesState(const TPatchRec& patch, StateFilter state, const PatchFacts& facts);

}  // namespace tessolan
