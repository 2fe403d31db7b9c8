// What the window and the command line look at: the conflicts, the marks, the search and each
// patch's check.
#include <algorithm>

#include "catalogue/installed_state.h"
#include "catalogue/obsolete_patches.h"
#include "catalogue/present_bytes.h"
#include "session/firmware_session.h"

namespace tessolan {

// Found on the first call and kept. The flag tells that they were looked for, since a list without
// conflicts is empty too.
const std::vector<PatchConflict>& FirmwareSession::Conflicts() {
    if (!m_conflictsFound) {
        m_conflicts = FindConflicts(m_catalogue.PatchRecs);
        m_conflictsFound = true;
    }
    return m_conflicts;
}

bool FirmwareSession::MarkFromTicks(std::span<const PatchesRowCheck> rows) {
    return MarkFromChecks(m_catalogue, rows);
}

bool FirmwareSession::InvertMark(int32_t patchIndex) {
    return InvertPending(m_catalogue, patchIndex);
}

// Filter and facts are built when first needed and kept until ForgetSearch. Only the Partial and
// WithConflicts states make the facts, which also brings in Conflicts().
std::vector<bool> FirmwareSession::Search(std::string_view text, StateFilter state) {
    if (!m_filter) m_filter = std::make_unique<PatchFilter>(m_catalogue.PatchRecs);
    if ((state == StateFilter::Partial || state == StateFilter::WithConflicts) && m_facts.empty())
        m_facts = FindPatchFacts(m_catalogue.PatchRecs, Conflicts());
    return m_filter->Match(m_catalogue.PatchRecs, text, state, m_facts);
}

// A patch beyond the end of matches counts as outside: with three marked patches and matches
// {true, false}, the result is 2.
int FirmwareSession::MarkedOutside(const std::vector<bool>& matches) const {
    int outside = 0;
    for (std::size_t p = 0; p < m_catalogue.PatchRecs.size(); ++p)
        if (m_catalogue.PatchRecs[p].Pending && (p >= matches.size() || !matches[p])) ++outside;
    return outside;
}

// The next Search builds both anew; the conflicts found are kept.
void FirmwareSession::ForgetSearch() {
    m_filter.reset();
    m_facts.clear();
}

// The results follow the order of named, an index given twice being checked twice. Each index must
// lie within PatchRecs, as it is not checked here. One present and one installed serve all the
// checks of a call.
std::vector<PatchCheck> FirmwareSession::Check(std::span<const int32_t> named) const {
    RecordedBytes present;
    const InstalledWrites installed(m_catalogue.PatchRecs);
    std::vector<PatchCheck> checks;
    checks.reserve(named.size());
    for (const int32_t each : named)
        checks.push_back(CheckPatch(m_catalogue.PatchRecs, static_cast<std::size_t>(each), present, installed));
    return checks;
}

NamedMarks FirmwareSession::MarkNamed(std::span<const int32_t> named, bool install) {
    return MarkForState(m_catalogue, named, install);
}

// One summary for each patch, in catalogue order, so an index into the result is a patch index.
std::vector<PatchSummary> FirmwareSession::Summaries() const {
    RecordedBytes present;
    std::vector<PatchSummary> summaries;
    summaries.reserve(m_catalogue.PatchRecs.size());
    for (const TPatchRec& patch : m_catalogue.PatchRecs) summaries.push_back(SummarizePatch(patch, present));
    return summaries;
}

std::vector<bool> FirmwareSession::Obsolete() const {
    return FindObsoletePatches(m_catalogue.PatchRecs);
}

}  // namespace tessolan
