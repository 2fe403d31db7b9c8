/*
 * Prints what a run would do to each named patch, as text or as one JSON object. For each index in
 * Named, Decide combines the patch's result with the questions asked about it into an action and a
 * reason, and the planned writes are looked up separately. Both formats share that decision, so
 * they agree on the action. Codes in the JSON are fixed strings, while texts made with Tr follow
 * the current language, which the JSON branch switches to English while it works.
 */
#include "dry_run_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>

#include "analysis_json.h"
#include "cli_context.h"
#include "cli_questions.h"
#include "messages.h"
#include "outcome_text.h"
#include "session/views.h"
#include "text/errors.h"
#include "text/hex_byte_text.h"

namespace tessolan::cli {

namespace {

// Null means that the run produced no result for this patch, which Decide and OutcomeCode treat as
// nothing left to do. The pointer leads into the report and is valid only as long as the report
// is.
const PatchApplyResult* ResultOf(const DryRunReport& report, int32_t index) {
    const auto it = std::find_if(report.Results.begin(), report.Results.end(),
                                 [&](const PatchApplyResult& result) { return result.PatchIndex == index; });
    return it == report.Results.end() ? nullptr : &*it;
}

// Null means that no writes were planned: the JSON then has an empty "writes" array and the text
// has no lines under the patch.
const PlannedPatch* PlanOf(const DryRunReport& report, int32_t index) {
    const auto it = std::find_if(report.Plan.Patches.begin(), report.Plan.Patches.end(),
                                 [&](const PlannedPatch& planned) { return planned.PatchIndex == index; });
    return it == report.Plan.Patches.end() ? nullptr : &*it;
}

// The last kind breaks out to the final return, so every path returns a string. A kind without a
// case would also come out as "restore-identification", so a new one must be added here.
const char* QuestionCode(ApplyQuestion::Kind kind) {
    switch (kind) {
    case ApplyQuestion::Kind::UndoData: return "undo-data";
    case ApplyQuestion::Kind::IdentificationBytes: return "identification-bytes";
    case ApplyQuestion::Kind::Conflict: return "conflict";
    case ApplyQuestion::Kind::RestoreIdentification: break;
    }
    return "restore-identification";
}

// A missing result and an Unchanged one give the same code. The null test has to come before the
// switch, which dereferences the pointer.
const char* OutcomeCode(const PatchApplyResult* result) {
    if (!result) return "already-done";
    switch (result->Outcome) {
    case ApplyOutcome::Written: return "written";
    case ApplyOutcome::Unchanged: return "already-done";
    case ApplyOutcome::Skipped: return "skipped";
    case ApplyOutcome::Failed: break;
    }
    return "failed";
}

// Meaningful only for a result whose outcome is Skipped, and PrintDryRun calls it only then.
const char* SkipCode(SkipReason reason) {
    switch (reason) {
    case SkipReason::UndoData: return "undo-data";
    case SkipReason::IdentificationBytes: return "identification-bytes";
    case SkipReason::Conflict: break;
    }
    return "conflict";
}

// The defaults describe a patch that is left alone, and Decide changes Action only for a written
// one. Action points at string literals, so nothing has to be freed.
struct Decision {
    const char* Action = "skip";  // the code: install, remove, set options, skip
    std::string Shown;            // the action in the run's language
    std::string Reason;
};

// Returns the action both as a fixed code and in the run's language. The texts are made during the
// call, so the language must be set before it.
Decision Decide(const DryRunReport& report, int32_t index) {
    Decision decision;
    decision.Shown = Tr("skip");
    const PatchApplyResult* result = ResultOf(report, index);
    if (!result) {
        decision.Reason = report.Install ? Tr("already installed") : Tr("already removed");
        return decision;
    }
    // Joins this patch's questions and answers in the order they were asked: two of them give "Q1
    // A1; Q2 A2". It stays empty when nothing was asked.
    std::string asked;
    for (const auto& [question, answer] : report.Questions)
        if (question.PatchIndex == index)
            asked += (asked.empty() ? "" : "; ") + QuestionText(question) + ' ' + AnswerText(answer);
    switch (result->Outcome) {
    case ApplyOutcome::Unchanged: decision.Reason = OutcomeWord(*result, report.Install); break;
    case ApplyOutcome::Written:
        // A change that is neither Options nor Remove counts as an installation; the translated
        // text below must follow the same choice.
        decision.Action = result->What == PatchChange::Options  ? "set options"
                          : result->What == PatchChange::Remove ? "remove"
                                                                : "install";
        decision.Shown = result->What == PatchChange::Options  ? Tr("set options")
                         : result->What == PatchChange::Remove ? Tr("remove")
                                                               : Tr("install");
        decision.Reason = asked;
        // A negative count means that there is no partial state to report. With 3 of 5 changes
        // present and one question asked, the English reason is "partly installed: 3 of 5 changes;
        // Q1 A1".
        if (result->PresentChanges >= 0)
            decision.Reason = Tr("partly installed: %1 of %2 changes",
                                 {std::to_string(result->PresentChanges), std::to_string(result->TotalChanges)}) +
                              (asked.empty() ? "" : "; " + asked);
        break;
    case ApplyOutcome::Skipped: decision.Reason = asked; break;
    // Action stays "skip" for a failed patch; the JSON tells it from a skipped one by its outcome
    // code, the text by this reason.
    case ApplyOutcome::Failed: decision.Reason = Tr("could not write it: %1", {PatchFailureLine(*result, {})}); break;
    }
    return decision;
}

// The JSON output speaks no language: its reasons are the English ones, beside the codes.
class EnglishWhile {
public:
    // The current language is saved in the initializer, before the body replaces it. The
    // destructor puts it back on every way out of the scope, including an exception.
    EnglishWhile() : m_language(CurrentLanguage()) { UseLanguage(Language::English); }
    // Copying is deleted so that one object alone is responsible for restoring the language.
    EnglishWhile(const EnglishWhile&) = delete;
    EnglishWhile& operator=(const EnglishWhile&) = delete;
    ~EnglishWhile() { UseLanguage(m_language); }

private:
    Language m_language;
};

// Icon sets write kilobytes; the text report shows the start of long texts and their size.
std::string Shown(const std::string& bytes) {
    // Exactly 16 bytes are still shown whole; 17 bytes become the first 16 in hex followed by
    // "...(17 bytes)" in English. The number counts bytes, not hex digits.
    constexpr std::size_t kBytes = 16;
    if (bytes.size() <= kBytes) return EncodeHexBytes(bytes);
    return EncodeHexBytes(bytes.substr(0, kBytes)) + Tr("...(%1 bytes)", {std::to_string(bytes.size())});
}

}  // namespace

void PrintDryRun(const DryRunReport& report, bool json) {
    const std::vector<PatchConflict>& conflicts = report.Conflicts;
    if (json) {
        // Must be created before the first Decide call, whose reasons are translated on the spot.
        // It lives until the return below, so the text report never runs under it.
        const EnglishWhile english;
        nlohmann::json patches = nlohmann::json::array();
        for (const int32_t index : report.Named) {
            const Decision decision = Decide(report, index);
            nlohmann::json writes = nlohmann::json::array();
            if (const PlannedPatch* planned = PlanOf(report, index))
                for (const JournalRange& range : planned->Writes)
                    writes.push_back({{"offset", range.Offset},
                                      {"old", EncodeHexBytes(range.Old)},
                                      {"new", EncodeHexBytes(range.New)}});
            const PatchApplyResult* result = ResultOf(report, index);
            nlohmann::json questions = nlohmann::json::array();
            for (const auto& [question, answer] : report.Questions)
                if (question.PatchIndex == index)
                    questions.push_back({{"question", QuestionCode(question.About)}, {"answer", answer}});
            nlohmann::json patch{{"index", index},
                                 {"action", decision.Action},
                                 {"outcome", OutcomeCode(result)},
                                 {"reason", decision.Reason},
                                 {"questions", std::move(questions)},
                                 {"writes", std::move(writes)}};
            // The keys "skip" and "ioError" are left out when they do not apply, so a reader has
            // to test for them. A failed patch gets "ioError" only if its failure text yields a
            // code.
            if (result && result->Outcome == ApplyOutcome::Skipped) patch["skip"] = SkipCode(result->Skip);
            if (result && result->Outcome == ApplyOutcome::Failed)
                if (const std::optional<int> code = InOutError::CodeOfText(result->Failure)) patch["ioError"] = *code;
            patches.push_back(std::move(patch));
        }
        nlohmann::json list = nlohmann::json::array();
        for (const PatchConflict& conflict : conflicts) list.push_back(ConflictToJson(conflict));
        // The JSON library turns a braced list of pairs that each begin with a string into an
        // object, which gives the two top-level keys.
        std::cout << nlohmann::json{{"patches", std::move(patches)}, {"conflicts", std::move(list)}}.dump(2) << '\n';
        return;
    }
    for (const int32_t index : report.Named) {
        const Decision decision = Decide(report, index);
        std::cout << Tr("would %1: %2", {decision.Shown, Describe(report.Patches, static_cast<std::size_t>(index))});
        if (!decision.Reason.empty()) std::cout << " (" << decision.Reason << ')';
        std::cout << '\n';
        if (const PlannedPatch* planned = PlanOf(report, index))
            for (const JournalRange& range : planned->Writes)
                std::cout << "  "
                          << Tr("%1  old %2  new %3", {HexOffset(range.Offset), Shown(range.Old), Shown(range.New)})
                          << '\n';
    }
    // Conflicts concern pairs of patches, so they are listed once after all the patches and not
    // under either of the two.
    for (const PatchConflict& conflict : conflicts) {
        std::string offsets;
        for (const int32_t offset : conflict.Offsets) offsets += (offsets.empty() ? "" : " ") + HexOffset(offset);
        std::cout << Tr("conflict: %1 and %2: %3 at %4",
                        {Describe(report.Patches, static_cast<std::size_t>(conflict.A)),
                         Describe(report.Patches, static_cast<std::size_t>(conflict.B)),
                         ConflictKindText(conflict.Kind), offsets})
                  << '\n';
    }
    // This value is only printed here, never set: the caller works it out before it builds the
    // report.
    std::cout << Tr("exit code of the real run: %1", {std::to_string(report.ExitCode)}) << '\n';
}

}  // namespace tessolan::cli
