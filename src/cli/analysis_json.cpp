/*
 * Turns states, statuses and conflict kinds into fixed codes, and into message texts that go
 * through Tr. The JSON builders use the fixed codes, so their output does not change with the
 * language. An enum value without a case of its own falls to the last return of its function.
 */
#include "analysis_json.h"

#include <cstdio>

#include "messages.h"
#include "session/views.h"

namespace tessolan::cli {

const char* StateName(PatchState state) {
    switch (state) {
    case PatchState::Installed: return "installed";
    case PatchState::Partial: return "partial";
    // Leaves the switch for the shared return below; without a default label, compilers can warn
    // when a new enumerator has no case.
    case PatchState::NotInstalled: break;
    }
    return "not installed";
}

const char* StatusName(ChangeStatus status) {
    switch (status) {
    case ChangeStatus::Patched: return "patched";
    case ChangeStatus::Original: return "original";
    case ChangeStatus::Other: break;
    }
    return "other";
}

const char* KindName(ConflictKind kind) {
    // Every kind but WriteWrite gets the second code, so a new kind needs its own branch here and
    // in ConflictKindText.
    return kind == ConflictKind::WriteWrite ? "write-write" : "breaks-undo";
}

std::string StateText(PatchState state) {
    switch (state) {
    case PatchState::Installed: return Tr("installed");
    case PatchState::Partial: return Tr("partial");
    case PatchState::NotInstalled: break;
    }
    return Tr("not installed");
}

std::string StatusText(ChangeStatus status) {
    switch (status) {
    case ChangeStatus::Patched: return Tr("patched");
    case ChangeStatus::Original: return Tr("original");
    case ChangeStatus::Other: break;
    }
    return Tr("other");
}

std::string ConflictKindText(ConflictKind kind) {
    return kind == ConflictKind::WriteWrite ? Tr("both write other bytes") : Tr("one breaks the other's undo data");
}

nlohmann::json ConflictToJson(const PatchConflict& conflict) {
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return {{"a", conflict.A}, {"b", conflict.B}, {"offsets", conflict.Offsets}, {"kind", KindName(conflict.Kind)}};
}

const char* ListStateColumn(const PatchSummary& summary) {
    switch (summary.State) {
    case PatchState::Installed: return "yes";
    case PatchState::Partial: return "partial";
    case PatchState::NotInstalled: break;
    }
    return "no";
}

void AddAnalysis(nlohmann::json& record, const PatchSummary& summary, const std::vector<int32_t>& conflicts) {
    // Indexing by key replaces an existing value and turns a null record into an object; a record
    // of another type, such as an array, throws.
    record["state"] = StateName(summary.State);
    record["patched"] = summary.Patched;
    record["changes"] = summary.Changes;
    // An empty list is written as [], so the key is present even for a patch without conflicts.
    record["conflicts"] = conflicts;
}

}  // namespace tessolan::cli
