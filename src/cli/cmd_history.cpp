/*
 * Implements history, which lists the writes recorded for a firmware, and restore, which brings
 * the firmware back to the state after one of those records. Both select the firmware, let the
 * session do the work inside a try block, and release it before the closing report is printed.
 * history prints records while they are being read, so its JSON is written piece by piece. restore
 * turns each outcome into a message and an exit code, and only a finished or needless restore goes
 * on to the result printer.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli_commands.h"
#include "cli_questions.h"
#include "messages.h"
#include "session/firmware_session.h"
#include "session/views.h"
#include "text/hex_byte_text.h"
#include "text/text_utils.h"

namespace tessolan::cli {

namespace {

struct HistoryArgs {
    std::string Firmware;
    bool Json = false;
};

struct RestoreArgs {
    std::string Firmware;
    // Kept as text so that RecordNumber decides what counts as a number, not the option parser's
    // own conversion.
    std::string To;
    bool DryRun = false;
    bool Json = false;
    bool Force = false;
};

std::string OffsetText(int64_t offset) {
    return "0x" + HexDigits(static_cast<uint64_t>(offset));
}

// A long run shown by its first bytes and its length; --json gives it whole.
std::string ShortHex(const std::string& bytes) {
    // Counted in raw bytes, not hex digits: 16 bytes are shown whole, while 20 bytes show the
    // first 16 followed by "... (20 bytes)".
    constexpr std::size_t kShown = 16;
    if (bytes.size() <= kShown) return EncodeHexBytes(bytes);
    return EncodeHexBytes(bytes.substr(0, kShown)) + "... " + Tr("(%1 bytes)", {std::to_string(bytes.size())});
}

// "id version (installed), ..." as the text form names a record's patches; a restore names its record.
std::string PatchesText(const HistoryRecord& record) {
    if (record.Action == HistoryAction::Restore) return Tr("to %1", {std::to_string(record.RestoredTo)});
    std::string text;
    for (const HistoryPatch& patch : record.Patches) {
        if (!text.empty()) text += ", ";
        // A patch without an id goes by its title, and an empty version is left out together with
        // its space. The JSON form gives id, title and version separately, empty or not.
        text += Out(patch.Id.empty() ? patch.Title : patch.Id);
        if (!patch.Version.empty()) text += " " + Out(patch.Version);
        text += " (" + std::string(ChangeName(patch.Change)) + ")";
    }
    return text;
}

nlohmann::json RecordJson(const HistoryRecord& record) {
    nlohmann::json patches = nlohmann::json::array();
    for (const HistoryPatch& patch : record.Patches)
        patches.push_back({{"id", Out(patch.Id)},
                           {"title", Out(patch.Title)},
                           {"version", Out(patch.Version)},
                           {"change", std::string(ChangeName(patch.Change))}});
    nlohmann::json entry = {{"number", record.Number},
                            {"time", UtcTimeText(record.Time)},
                            {"action", std::string(ActionName(record.Action))},
                            {"patches", patches},
                            {"bytes", record.BytesChanged()}};
    // The key is present only in records of a restore, so a reader of the JSON has to test for it.
    if (record.Action == HistoryAction::Restore) entry["restored_to"] = record.RestoredTo;
    return entry;
}

void TellHistoryOff(const Context& ctx) {
    // Goes to standard error, which keeps standard output clear for the JSON.
    std::cerr << Tr("History is off (History=0 in %1): no write is added to it.", {PathText(ctx.SettingsFile())})
              << '\n';
}

void RunHistory(const HistoryArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    const std::filesystem::path firmware = PathFromText(args.Firmware);
    // Selecting is enough for both commands in this group: they use the session's identity and
    // history, not its patch catalogue.
    if (!SelectOrReport(session, firmware, ctx)) return;
    // Each record is printed as it is read, so that a history of any size takes little memory; the
    // JSON object is opened with the first one.
    bool opened = false;
    // Does nothing in text mode or after its first run. It is called for each record and once more
    // after the reading, so that an empty history also gets its opening lines. If reading fails
    // before the first record, no JSON has been started.
    const auto open = [&] {
        if (opened || !args.Json) return;
        opened = true;
        // The object is written by hand, so the version goes through dump() to get its quotes and
        // escapes.
        std::cout << "{\n  \"firmware\": " << nlohmann::json(Out(session.Identity().Version)).dump()
                  << ",\n  \"entries\": [";
    };
    // Chooses the separator before each JSON record, a comma from the second one on, and later
    // tells whether there was any record at all.
    uint64_t listed = 0;
    HistoryView view;
    try {
        view = session.ReadHistory([&](const HistoryRecord& record) {
            if (args.Json) {
                open();
                std::cout << (listed ? ",\n    " : "\n    ") << RecordJson(record).dump();
            } else {
                std::cout << record.Number << "  " << UtcTimeText(record.Time) << "  " << ActionName(record.Action)
                          << "  " << PatchesText(record) << "  "
                          << Tr("(%1 bytes)", {std::to_string(record.BytesChanged())}) << '\n';
            }
            ++listed;
        });
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return;
    }
    if (!ReleaseOrReport(session, ctx)) return;
    TellHistoryKept(view.Read);
    if (!view.On) TellHistoryOff(ctx);
    if (args.Json) {
        open();
        // After records the bracket closes on a line of its own; without records it directly
        // follows the opening one, giving "entries": [].
        std::cout << (listed ? "\n  ]" : "]") << ",\n  \"consistent\": " << (view.Consistent() ? "true" : "false")
                  << "\n}\n";
        return;
    }
    if (listed == 0) std::cout << Tr("No write of this firmware is in its history.") << '\n';
    // The text form names the offset of the disagreement; the JSON above gives only true or false
    // under "consistent".
    if (view.Disagreement)
        std::cout << Tr("Not consistent: at %1 the firmware no longer holds what its history says (changed outside "
                        "this program).",
                        {OffsetText(*view.Disagreement)})
                  << '\n';
}

uint64_t PlanBytes(const RestoreResult& result) {
    // Counts the bytes to be written, not the ones they replace: ranges with 4, 1 and 16 new bytes
    // give 21, and an empty plan gives 0.
    uint64_t bytes = 0;
    for (const JournalRange& range : result.Plan) bytes += range.New.size();
    return bytes;
}

// Called only for the outcomes Done and NothingToDo. A dry run that found something to restore
// also arrives as Done, which is why "written" in the JSON needs both Done and no dry run.
void PrintRestore(const RestoreArgs& args, uint64_t to, const RestoreResult& result, const std::string& version) {
    if (args.Json) {
        // The ranges one at a time: a plan can be as large as the firmware.
        nlohmann::json out = {
            {"firmware", Out(version)},   {"to", to},
            {"dry_run", args.DryRun},     {"written", !args.DryRun && result.Outcome == RestoreOutcome::Done},
            {"bytes", PlanBytes(result)}, {"ranges", nlohmann::json::array()}};
        // The key is always there: the offset where firmware and history disagree, or null.
        out["changed_outside"] = result.Disagreement ? nlohmann::json(*result.Disagreement) : nlohmann::json(nullptr);
        std::string text = out.dump(2);
        // Must match exactly what dump(2) writes for an empty array, including the single space
        // after the colon, since the text is split at this place. A version text cannot match by
        // accident, because dump() escapes the quotes inside strings.
        const std::string emptyRanges = "\"ranges\": []";
        const std::size_t at = text.find(emptyRanges);
        // The part before the split does not include the key, so the key is written again here
        // with an open bracket. The ranges follow one by one, each dumped on its own line.
        std::cout << text.substr(0, at) << "\"ranges\": [";
        for (std::size_t i = 0; i < result.Plan.size(); ++i) {
            const JournalRange& range = result.Plan[i];
            const nlohmann::json one = {
                {"offset", range.Offset}, {"now", EncodeHexBytes(range.Old)}, {"restored", EncodeHexBytes(range.New)}};
            std::cout << (i ? ",\n    " : "\n    ") << one.dump();
        }
        // The tail holds the keys that sort after "ranges", such as "to" and "written", and the
        // closing brace. With no ranges the two halves and the bracket give back the original
        // text.
        std::cout << (result.Plan.empty() ? "]" : "\n  ]") << text.substr(at + emptyRanges.size()) << '\n';
        return;
    }
    // Tested before the dry run, so that a dry run with nothing to restore says so and does not
    // announce 0 ranges.
    if (result.Outcome == RestoreOutcome::NothingToDo) {
        std::cout << Tr("The firmware already holds the state after record %1; nothing was written.",
                        {std::to_string(to)})
                  << '\n';
        return;
    }
    if (args.DryRun) {
        std::cout << Tr("would restore the state after record %1: %2 ranges, %3 bytes",
                        {std::to_string(to), std::to_string(result.Plan.size()), std::to_string(PlanBytes(result))})
                  << '\n';
        for (const JournalRange& range : result.Plan)
            std::cout << "  " << OffsetText(range.Offset) << ": " << ShortHex(range.Old) << " -> "
                      << ShortHex(range.New) << '\n';
        return;
    }
    std::cout << Tr("restored the state after record %1: %2 ranges, %3 bytes written",
                    {std::to_string(to), std::to_string(result.Plan.size()), std::to_string(PlanBytes(result))})
              << '\n';
}

// A record number: decimal digits only, so that an unset variable or a sign in a script is not
// taken for 0 or for a huge number.
std::optional<uint64_t> RecordNumber(const std::string& text) {
    // The empty text is tested on its own because all_of is true for it. The limit of 19 digits
    // keeps stoull from overflowing: the largest such number, 9999999999999999999, is below 2^64,
    // which has 20 digits. Leading zeros are accepted, so "007" is 7.
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoull(text);
}

void RunRestore(const RestoreArgs& args, Context& ctx) {
    // Checked before a session is created, so a malformed number ends the command without the
    // firmware being opened.
    const std::optional<uint64_t> to = RecordNumber(args.To);
    if (!to) {
        std::cerr << Tr("--to: \"%1\" is not a record number (a decimal number from 0 to the last record; see: "
                        "tessolan-cli history FIRMWARE)",
                        {args.To})
                  << '\n';
        ctx.ExitCode = kExitUsage;
        return;
    }
    FirmwareSession session = CommandSession(ctx);
    const std::filesystem::path firmware = PathFromText(args.Firmware);
    if (!SelectOrReport(session, firmware, ctx)) return;
    RestoreResult result;
    CliQuestions questions(args.Force, args.Json);
    try {
        // Refusals that the session foresees come back as an Outcome and are handled in the
        // switch; exceptions are for failures and go to ReportFailure.
        result = session.Restore(*to, args.Force, args.DryRun, questions);
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return;
    }
    if (!ReleaseOrReport(session, ctx)) return;
    // Has to come before the switch: one of the NoHistory messages says "see above", so whatever
    // this call tells must already be printed.
    TellHistoryKept(result.HistoryKept.Read);
    const std::string name = PathText(firmware);
    // Each refusal prints to standard error, sets its exit code and returns. Done and NothingToDo
    // leave the exit code alone and fall through to PrintRestore.
    switch (result.Outcome) {
    case RestoreOutcome::NoHistory:
        // With the history switched off, the settings file is named first and the reason follows.
        // The other two reasons are a history file that does not exist and one that is there but
        // not used.
        if (result.Missing == NoHistoryReason::Off) TellHistoryOff(ctx);
        std::cerr << Tr("%1: no history to restore from: %2. Nothing was written.",
                        {name, result.Missing == NoHistoryReason::Off
                                   ? Tr("the history is off; a restore could not itself be undone")
                               : result.Missing == NoHistoryReason::Missing
                                   ? Tr("there is no %1 beside it", {PathText(HistoryPathFor(firmware))})
                                   : Tr("its history file is not used (see above)")})
                  << '\n';
        ctx.ExitCode = kExitFailure;
        return;
    case RestoreOutcome::NoSuchRecord:
        std::cerr << Tr("No record of this firmware's history has the number %1 (the last is %2; see: tessolan-cli "
                        "history FIRMWARE).",
                        {std::to_string(*to), std::to_string(result.LastRecord)})
                  << '\n';
        // The number was well formed but the history has no such record; it counts as a usage
        // error, like a malformed --to.
        ctx.ExitCode = kExitUsage;
        return;
    // This outcome must come with Disagreement set, as the message reads the offset from it.
    case RestoreOutcome::ChangedOutside:
        std::cerr << Tr("Nothing was written: at %1 the firmware no longer holds what its history says (changed "
                        "outside this program). Give --force to restore all the same.",
                        {OffsetText(*result.Disagreement)})
                  << '\n';
        ctx.ExitCode = kExitNotAllDone;
        return;
    case RestoreOutcome::IdentificationKept:
        std::cerr << Tr("Nothing was written: the restore would write over the bytes at %1 that identify the "
                        "firmware. Give --force to restore all the same.",
                        {OffsetText(result.IdentificationOffset)})
                  << '\n';
        ctx.ExitCode = kExitNotAllDone;
        return;
    // Unlike the two refusals before it, this message does not offer --force. All three share the
    // exit code kExitNotAllDone.
    case RestoreOutcome::NotRecognisedAfter:
        std::cerr << Tr("Nothing was written: after this restore the firmware would no longer be recognised as %1 "
                        "(the bytes at %2 would change), and no command could open it again.",
                        {Out(session.Identity().Version), OffsetText(result.IdentificationOffset)})
                  << '\n';
        ctx.ExitCode = kExitNotAllDone;
        return;
    case RestoreOutcome::Done:
        // Standard error is used so that the JSON on standard output stays whole; there the same
        // offset appears as "changed_outside".
        if (result.Disagreement)
            std::cerr << Tr("Restored over a change made outside this program at %1 (--force).",
                            {OffsetText(*result.Disagreement)})
                      << '\n';
        break;
    case RestoreOutcome::NothingToDo: break;
    }
    PrintRestore(args, *to, result, session.Identity().Version);
}

}  // namespace

void RegisterHistory(CLI::App& app, Context& ctx) {
    auto* history = app.add_subcommand("history", "List the writes kept in the firmware's history, newest last");
    auto historyArgs = std::make_shared<HistoryArgs>();
    history->add_option("FIRMWARE", historyArgs->Firmware, "Firmware file")->required();
    history->add_flag("--json", historyArgs->Json, "Print the history as JSON");
    AddAppDirOption(*history, ctx);
    history->callback([historyArgs, &ctx] { RunHistory(*historyArgs, ctx); });

    auto* restore = app.add_subcommand(
        "restore", "Bring the firmware back to the state after a record of its history, without the patch files");
    auto restoreArgs = std::make_shared<RestoreArgs>();
    restore->add_option("FIRMWARE", restoreArgs->Firmware, "Firmware file")->required();
    // Since To is a string, the help would describe its value as text; type_name shows N in its
    // place.
    restore->add_option("--to", restoreArgs->To, "The record whose state comes back (0: before the first)")
        ->required()
        ->type_name("N");
    restore->add_flag("--dry-run", restoreArgs->DryRun, "Write nothing: print what would be written");
    restore->add_flag("--json", restoreArgs->Json, "Print the result (with --dry-run, the ranges) as JSON");
    restore->add_flag("--force", restoreArgs->Force, "Restore also over bytes changed outside this program");
    AddAppDirOption(*restore, ctx);
    restore->callback([restoreArgs, &ctx] { RunRestore(*restoreArgs, ctx); });
}

}  // namespace tessolan::cli
