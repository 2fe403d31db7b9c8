/*
 * Upper-cases the searched fields of each patch once, then answers every query by substring search
 * in them. Prepared texts, records and facts are paired by index alone, so the list must keep its
 * order from construction. Installed and Pending are read afresh on each query, but an edited
 * title or description needs a new filter.
 */
#include "catalogue/patch_filter.h"

#include "text/text_utils.h"

namespace tessolan {

namespace {

// Between two fields, so a text never matches across the end of one and the start of the next.
constexpr char kFieldBreak = '\n';

std::string SearchText(const TPatchRec& patch) {
    std::string text;
    auto add = [&text](const std::string& field) {
        text += field;
        text += kFieldBreak;
    };
    // Title "Fan" and id "X1" become "FAN\nX1\n", so a search for "nx" finds nothing there.
    add(patch.Title);
    add(patch.Id);
    add(patch.Group);
    for (const TAuthorRec& author : patch.Authors) {
        add(author.Nickname);
        add(author.FullName);
    }
    add(patch.Description);
    return UpperText(text);
}

}  // namespace

PatchFilter::PatchFilter(const std::vector<TPatchRec>& patches) {
    m_searchTexts.reserve(patches.size());
    for (const TPatchRec& patch : patches) {
        m_searchTexts.push_back(SearchText(patch));
    }
}

bool MatchesState(const TPatchRec& patch, StateFilter state, const PatchFacts& facts) {
    switch (state) {
    case StateFilter::All: return true;
    case StateFilter::Installed: return patch.Installed;
    case StateFilter::NotInstalled: return !patch.Installed;
    case StateFilter::Marked: return patch.Pending;
    case StateFilter::Partial: return facts.Partial;
    case StateFilter::WithConflicts: return facts.Conflicts;
    }
    // Reached only by a value outside the enumerators, which then hides nothing.
    return true;
}

std::vector<bool> PatchFilter::Match(const std::vector<TPatchRec>& patches, std::string_view text, StateFilter state,
                                     const std::vector<PatchFacts>& facts) const {
    const std::string upper = UpperText(text);
    // A text with a field break in it could only match across two fields.
    const bool impossible = upper.find(kFieldBreak) != std::string::npos;
    std::vector<bool> matches(patches.size(), false);
    // Patches beyond the prepared texts stay false, even for an empty search.
    for (std::size_t i = 0; i < patches.size() && i < m_searchTexts.size(); ++i) {
        const PatchFacts fact = i < facts.size() ? facts[i] : PatchFacts{};
        // The state is tested first, so only patches that pass it have their text scanned.
        matches[i] = !impossible && MatchesState(patches[i], state, fact) &&
                     (upper.empty() || m_searchTexts[i].find(upper) != std::string::npos);
    }
    return matches;
}

}  // namespace tessolan
