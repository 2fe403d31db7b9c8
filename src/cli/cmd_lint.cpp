/*
 * Implements the lint command, which checks the definition and patch files of the program folder
 * and, if a firmware is given, the patches against that firmware too. A given firmware is first
 * opened through a session to learn its version and then released, because the check opens it
 * again by path. The findings are printed as text or JSON, and the report decides the exit code.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

#include "cli_commands.h"
#include "messages.h"
#include "session/firmware_session.h"
#include "session/patch_files.h"
#include "session/views.h"
#include "text/text_utils.h"

namespace tessolan::cli {

namespace {

struct LintArgs {
    std::string Firmware;
    bool Json = false;
};

// Used by both output forms, so their wording agrees. The related text needs FailureTextToUtf8, as
// file names do, while the message itself goes through Out.
std::string Message(const LintFinding& finding) {
    std::string text = Out(finding.Message);
    if (!finding.Related.empty()) text += ' ' + FailureTextToUtf8(finding.Related);
    return text;
}

const char* SeverityName(LintSeverity severity) {
    // Every severity other than Error is named a warning. These are fixed words for the JSON; the
    // text form passes whole phrases to Tr.
    return severity == LintSeverity::Error ? "error" : "warning";
}

void PrintReport(const LintReport& report, bool json) {
    if (json) {
        nlohmann::json findings = nlohmann::json::array();
        for (const LintFinding& finding : report.Findings) {
            findings.push_back({{"file", FailureTextToUtf8(finding.File)},
                                {"line", finding.Line ? nlohmann::json(*finding.Line) : nlohmann::json(nullptr)},
                                {"severity", SeverityName(finding.Severity)},
                                {"code", finding.Code},
                                {"message", Message(finding)}});
        }
        std::cout << nlohmann::json{{"findings", std::move(findings)}, {"files", report.Files}}.dump(2) << '\n';
        return;
    }
    std::size_t errors = 0;
    for (const LintFinding& finding : report.Findings) {
        // The comparison adds 1 for an error and 0 otherwise. Warnings are what remains: 5
        // findings with 2 errors give 3 warnings.
        errors += finding.Severity == LintSeverity::Error;
        std::cout << FailureTextToUtf8(finding.File);
        // Gives the form "file:line: " when the line is known and "file: " when it is not.
        if (finding.Line) std::cout << ':' << *finding.Line;
        std::cout << ": "
                  << (finding.Severity == LintSeverity::Error ? Tr("error: %1: %2", {finding.Code, Message(finding)})
                                                              : Tr("warning: %1: %2", {finding.Code, Message(finding)}))
                  << '\n';
    }
    std::cout << Tr("files checked: %1, errors: %2, warnings: %3",
                    {std::to_string(report.Files), std::to_string(errors),
                     std::to_string(report.Findings.size() - errors)})
              << '\n';
}

void RunLint(const LintArgs& args, Context& ctx) {
    // Stays empty when no firmware is given, and is then passed on as a null pointer.
    std::optional<LintFirmware> firmware;
    if (!CheckProgramFolder(ctx)) return;
    if (!args.Firmware.empty()) {
        const std::filesystem::path path = PathFromText(args.Firmware);
        // Opened, recovered and recognised like every command, so a file held by another program is
        // reported as such.
        FirmwareSession session = CommandSession(ctx);
        if (!SelectOrReport(session, path, ctx)) return;
        // The lint reads the firmware by its name, so it is let go first.
        if (!ReleaseOrReport(session, ctx)) return;
        // The version is read after the release, so the session must keep its identity once the
        // firmware is let go. It is stored here because the session ends with this block.
        firmware = LintFirmware{path, session.Identity().Version};
    }
    LintReport report;
    try {
        // The pointer leads into the local optional, which outlives the call.
        report = LintPatchFiles(ctx.AppDir(), firmware ? &*firmware : nullptr);
    } catch (const std::exception& e) {
        // Only the firmware's size can fail.
        ReportFailure(e, firmware ? firmware->Path : std::filesystem::path(), ctx);
        return;
    }
    PrintReport(report, args.Json);
    // Findings alone do not fail the command: a report with only warnings still ends with kExitOk.
    ctx.ExitCode = report.HasErrors() ? kExitLintErrors : kExitOk;
}

}  // namespace

void RegisterLint(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("lint", "Check every definition and patch file of the program folder, going on "
                                           "past files that cannot be read");
    auto args = std::make_shared<LintArgs>();
    // An option and not the required argument of the other commands, because the lint also runs
    // without a firmware.
    sub->add_option("--firmware", args->Firmware,
                    "Also check the patches for this firmware against its size and identification bytes, and "
                    "their conflicts");
    sub->add_flag("--json", args->Json, "Print JSON");
    AddAppDirOption(*sub, ctx);
    sub->callback([args, &ctx] { RunLint(*args, ctx); });
}

}  // namespace tessolan::cli
