#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "session/views.h"
#include "text/text_utils.h"

namespace tessolan {
struct Catalogue;
}

namespace tessolan::cli {

// The codes of states, statuses and conflict kinds, as the JSON output and the columns of the
// tab-separated lists give them.
const char* StateName(PatchState state);
const char* StatusName(ChangeStatus status);
const char* KindName(ConflictKind kind);
// The same in the run's language, for the messages.
std::string StateText(PatchState state);
std::string StatusText(ChangeStatus status);
std::string ConflictKindText(ConflictKind kind);

// {"a", "b", "offsets", "kind"}.
nlohmann::json ConflictToJson(const PatchConflict& conflict);

// The installed column of the text list: "yes", "no", or "partial" for a partial patch.
const char* ListStateColumn(const PatchSummary& summary);

// Adds "state", "patched", "changes" and "conflicts" to one patch of list --json.
void AddAnalysis(nlohmann::json& record, const PatchSummary& summary, const std::vector<int32_t>& conflicts);

}  // namespace tessolan::cli
