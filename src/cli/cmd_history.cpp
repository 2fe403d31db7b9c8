#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "cli_commands.h"
#include "history/history.h"
#include "session/firmware_session.h"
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
    uint64_t To = 0;
    bool DryRun = false;
    bool Json = false;
    bool Force = false;
};

std::string OffsetText(int64_t offset) {
    return "0x" + HexDigits(static_cast<uint64_t>(offset));
}

// A long run shown by its first bytes and its length; --json gives it whole.
std::string ShortHex(const std::string& bytes) {
    constexpr std::size_t kShown = 16;
    if (bytes.size() <= kShown) return EncodeHexBytes(bytes);
    return EncodeHexBytes(bytes.substr(0, kShown)) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

// "id (title) version, ..." as the text form names a record's patches; a restore names its record.
std::string PatchesText(const HistoryRecord& record) {
    if (record.Action == HistoryAction::Restore) return "to " + std::to_string(record.RestoredTo);
    std::string text;
    for (const HistoryPatch& patch : record.Patches) {
        if (!text.empty()) text += ", ";
        text += Out(patch.Id.empty() ? patch.Title : patch.Id);
        if (!patch.Version.empty()) text += " " + Out(patch.Version);
    }
    return text;
}

void TellHistoryOff(const Context& ctx) {
    std::cerr << "History is off (History=0 in " << PathText(ctx.SettingsFile()) << "): no write is added to it.\n";
}

void RunHistory(const HistoryArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    const std::filesystem::path firmware = PathFromText(args.Firmware);
    if (!SelectOrReport(session, firmware, ctx)) return;
    HistoryView view;
    try {
        view = session.ReadHistory();
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return;
    }
    if (!ReleaseOrReport(session, ctx)) return;
    TellHistoryKept(HistoryKeptText(view.Read));
    if (!view.On) TellHistoryOff(ctx);
    const std::vector<HistoryRecord>& records = view.Read.Records;
    if (args.Json) {
        nlohmann::json entries = nlohmann::json::array();
        for (const HistoryRecord& record : records) {
            nlohmann::json patches = nlohmann::json::array();
            for (const HistoryPatch& patch : record.Patches)
                patches.push_back(
                    {{"id", Out(patch.Id)}, {"title", Out(patch.Title)}, {"version", Out(patch.Version)}});
            entries.push_back({{"number", record.Number},
                               {"time", UtcTimeText(record.Time)},
                               {"action", std::string(ActionName(record.Action))},
                               {"patches", patches},
                               {"bytes", record.BytesChanged()}});
        }
        const nlohmann::json out = {
            {"firmware", Out(session.Identity().Version)}, {"consistent", view.Consistent()}, {"entries", entries}};
        std::cout << out.dump(2) << '\n';
        return;
    }
    if (records.empty()) std::cout << "No write of this firmware is in its history.\n";
    for (const HistoryRecord& record : records)
        std::cout << record.Number << "  " << UtcTimeText(record.Time) << "  " << ActionName(record.Action) << "  "
                  << PatchesText(record) << "  (" << record.BytesChanged() << " bytes)\n";
    if (view.Disagreement)
        std::cout << "Not consistent: at " << OffsetText(*view.Disagreement)
                  << " the firmware no longer holds what its last record there wrote (changed outside this "
                     "program).\n";
}

uint64_t PlanBytes(const RestoreResult& result) {
    uint64_t bytes = 0;
    for (const JournalRange& range : result.Plan) bytes += range.New.size();
    return bytes;
}

void PrintRestore(const RestoreArgs& args, const RestoreResult& result, const std::string& version) {
    if (args.Json) {
        nlohmann::json ranges = nlohmann::json::array();
        for (const JournalRange& range : result.Plan)
            ranges.push_back({{"offset", range.Offset},
                              {"now", EncodeHexBytes(range.Old)},
                              {"restored", EncodeHexBytes(range.New)}});
        nlohmann::json out = {
            {"firmware", Out(version)},   {"to", args.To},
            {"dry_run", args.DryRun},     {"written", !args.DryRun && result.Outcome == RestoreOutcome::Done},
            {"bytes", PlanBytes(result)}, {"ranges", ranges}};
        out["changed_outside"] = result.Disagreement ? nlohmann::json(*result.Disagreement) : nlohmann::json(nullptr);
        std::cout << out.dump(2) << '\n';
        return;
    }
    if (result.Outcome == RestoreOutcome::NothingToDo) {
        std::cout << "The firmware already holds the state after record " << args.To << "; nothing was written.\n";
        return;
    }
    if (args.DryRun) {
        std::cout << "would restore the state after record " << args.To << ": " << result.Plan.size() << " ranges, "
                  << PlanBytes(result) << " bytes\n";
        for (const JournalRange& range : result.Plan)
            std::cout << "  " << OffsetText(range.Offset) << ": " << ShortHex(range.Old) << " -> "
                      << ShortHex(range.New) << '\n';
        return;
    }
    std::cout << "restored the state after record " << args.To << ": " << result.Plan.size() << " ranges, "
              << PlanBytes(result) << " bytes written\n";
}

void RunRestore(const RestoreArgs& args, Context& ctx) {
    FirmwareSession session = CommandSession(ctx);
    const std::filesystem::path firmware = PathFromText(args.Firmware);
    if (!SelectOrReport(session, firmware, ctx)) return;
    RestoreResult result;
    try {
        result = session.Restore(args.To, args.Force, args.DryRun);
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return;
    }
    if (!ReleaseOrReport(session, ctx)) return;
    TellHistoryKept(result.HistoryKept);
    switch (result.Outcome) {
    case RestoreOutcome::HistoryOff:
        TellHistoryOff(ctx);
        std::cerr << "Nothing was written: a restore without the history could not itself be undone.\n";
        ctx.ExitCode = kExitFailure;
        return;
    case RestoreOutcome::NoSuchRecord:
        std::cerr << "No record of this firmware's history has the number " << args.To
                  << " (see: tessolan-cli history FIRMWARE).\n";
        ctx.ExitCode = kExitUsage;
        return;
    case RestoreOutcome::ChangedOutside:
        std::cerr << "Nothing was written: at " << OffsetText(*result.Disagreement)
                  << " the firmware no longer holds what its history wrote there (changed outside this program). "
                     "Give --force to restore all the same.\n";
        ctx.ExitCode = kExitNotAllDone;
        return;
    case RestoreOutcome::Done:
    case RestoreOutcome::NothingToDo: break;
    }
    if (result.Disagreement)
        std::cerr << "Restored over a change made outside this program at " << OffsetText(*result.Disagreement)
                  << " (--force).\n";
    PrintRestore(args, result, session.Identity().Version);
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
    restore->add_option("--to", restoreArgs->To, "The record whose state comes back (0: before the first)")->required();
    restore->add_flag("--dry-run", restoreArgs->DryRun, "Write nothing: print what would be written");
    restore->add_flag("--json", restoreArgs->Json, "Print the result (with --dry-run, the ranges) as JSON");
    restore->add_flag("--force", restoreArgs->Force, "Restore also over bytes changed outside this program");
    AddAppDirOption(*restore, ctx);
    restore->callback([restoreArgs, &ctx] { RunRestore(*restoreArgs, ctx); });
}

}  // namespace tessolan::cli
