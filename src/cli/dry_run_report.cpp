#include "dry_run_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <string>

#include "analysis/conflicts.h"
#include "analysis_json.h"
#include "catalogue/catalogue.h"
#include "cli_context.h"
#include "outcome_text.h"
#include "text/hex_byte_text.h"

namespace tessolan::cli {

namespace {

const PatchApplyResult* ResultOf(const DryRunReport& report, int32_t index) {
    const auto it = std::find_if(report.Results.begin(), report.Results.end(),
                                 [&](const PatchApplyResult& result) { return result.PatchIndex == index; });
    return it == report.Results.end() ? nullptr : &*it;
}

const PlannedPatch* PlanOf(const DryRunReport& report, int32_t index) {
    const auto it = std::find_if(report.Plan.Patches.begin(), report.Plan.Patches.end(),
                                 [&](const PlannedPatch& planned) { return planned.PatchIndex == index; });
    return it == report.Plan.Patches.end() ? nullptr : &*it;
}

std::string OneLine(const std::string& cp1251) {
    std::string text = Out(cp1251);
    for (auto pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos))
        text.replace(pos, 2, " ");
    return text;
}

struct Decision {
    const char* Action = "skip";
    std::string Reason;
};

Decision Decide(const DryRunReport& report, int32_t index) {
    Decision decision;
    const char* done = report.Install ? "installed" : "removed";
    const PatchApplyResult* result = ResultOf(report, index);
    if (!result) {
        decision.Reason = std::string("already ") + done;
        return decision;
    }
    std::string asked;
    for (const auto& [question, answer] : result->Questions)
        asked += (asked.empty() ? "" : "; ") + OneLine(question) +
                 (answer ? " Yes (--force)" : " No (use --force to answer Yes)");
    switch (result->Outcome) {
    case ApplyOutcome::Unchanged: decision.Reason = OutcomeWord(*result, report.Install); break;
    case ApplyOutcome::Written:
        decision.Action = result->What == PatchChange::Options  ? "set options"
                          : result->What == PatchChange::Remove ? "remove"
                                                                : "install";
        decision.Reason = asked;
        if (result->PresentChanges >= 0)
            decision.Reason = "partly installed: " + std::to_string(result->PresentChanges) + " of " +
                              std::to_string(result->TotalChanges) + " changes" + (asked.empty() ? "" : "; " + asked);
        break;
    case ApplyOutcome::Skipped: decision.Reason = asked; break;
    case ApplyOutcome::Failed: decision.Reason = "could not write it: " + OneLine(result->Failure); break;
    }
    return decision;
}

std::vector<PatchConflict> NamedConflicts(const DryRunReport& report) {
    std::vector<PatchConflict> conflicts = FindConflicts(report.Patches.PatchRecs);
    const auto named = [&](int32_t index) {
        return std::find(report.Named.begin(), report.Named.end(), index) != report.Named.end();
    };
    std::erase_if(conflicts, [&](const PatchConflict& c) { return !named(c.A) || !named(c.B); });
    return conflicts;
}

// Icon sets write kilobytes; the text report shows the start of long texts and their size.
std::string Shown(const std::string& bytes) {
    constexpr std::size_t kBytes = 16;
    if (bytes.size() <= kBytes) return EncodeHexBytes(bytes);
    return EncodeHexBytes(bytes.substr(0, kBytes)) + "...(" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace

void PrintDryRun(const DryRunReport& report, bool json) {
    const std::vector<PatchConflict> conflicts = NamedConflicts(report);
    if (json) {
        nlohmann::json patches = nlohmann::json::array();
        for (const int32_t index : report.Named) {
            const Decision decision = Decide(report, index);
            nlohmann::json writes = nlohmann::json::array();
            if (const PlannedPatch* planned = PlanOf(report, index))
                for (const JournalRange& range : planned->Writes)
                    writes.push_back({{"offset", range.Offset},
                                      {"old", EncodeHexBytes(range.Old)},
                                      {"new", EncodeHexBytes(range.New)}});
            patches.push_back({{"index", index},
                               {"action", decision.Action},
                               {"reason", decision.Reason},
                               {"writes", std::move(writes)}});
        }
        nlohmann::json list = nlohmann::json::array();
        for (const PatchConflict& conflict : conflicts) list.push_back(ConflictToJson(conflict));
        std::cout << nlohmann::json{{"patches", std::move(patches)}, {"conflicts", std::move(list)}}.dump(2) << '\n';
        return;
    }
    for (const int32_t index : report.Named) {
        const Decision decision = Decide(report, index);
        std::cout << "would " << decision.Action << ": " << Describe(report.Patches, static_cast<std::size_t>(index));
        if (!decision.Reason.empty()) std::cout << " (" << decision.Reason << ')';
        std::cout << '\n';
        if (const PlannedPatch* planned = PlanOf(report, index))
            for (const JournalRange& range : planned->Writes)
                std::cout << "  " << HexOffset(range.Offset) << "  old " << Shown(range.Old) << "  new "
                          << Shown(range.New) << '\n';
    }
    for (const PatchConflict& conflict : conflicts) {
        std::cout << "conflict: " << Describe(report.Patches, static_cast<std::size_t>(conflict.A)) << " and "
                  << Describe(report.Patches, static_cast<std::size_t>(conflict.B)) << ": " << KindName(conflict.Kind)
                  << " at";
        for (const int32_t offset : conflict.Offsets) std::cout << ' ' << HexOffset(offset);
        std::cout << '\n';
    }
    std::cout << "exit code of the real run: " << report.ExitCode << '\n';
}

}  // namespace tessolan::cli
