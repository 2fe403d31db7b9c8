/*
 * Opens a firmware on behalf of a command and turns what the session reports along the way into
 * lines on stderr. CommandSession builds the session, taking the history switch from the settings
 * file. SelectOrReport, LoadOrReport and ReleaseOrReport then wrap the session's own steps: each
 * catches what the step throws, passes it to ReportFailure and returns false, so a command has
 * only to stop. LoadOrReport begins with SelectOrReport, so a command calls one or the other. The
 * text functions above them return an empty string when there is nothing to tell.
 */
#include <iostream>

#include "cli_context.h"
#include "messages.h"
#include "session/firmware_session.h"
#include "settings/settings_file.h"
#include "text/path_text.h"
#include "text/text_utils.h"

namespace tessolan::cli {

// Words a refusal for both the journal and the history; file matters only where the two need
// different texts. The cases that break share the general wording after the switch, which also
// catches a value the switch does not list.
std::string DistrustReason(Distrust why, Distrusted file) {
    const bool history = file == Distrusted::History;
    switch (why) {
    case Distrust::Link: return Tr("it is a link");
    case Distrust::NotAFile: return Tr("it is not a regular file");
    case Distrust::OtherOwner: return Tr("it belongs to another user");
    case Distrust::OthersMayWrite: return Tr("others may write it");
    case Distrust::OtherFile:
        return history ? Tr("it is no history of this program, or a damaged one")
                       : Tr("it was written for another file");
    case Distrust::TooLarge:
        return history ? Tr("it is too large to be a history of this firmware")
                       : Tr("it is too large to be a journal of this firmware");
    case Distrust::HardLinks: return Tr("it has more than one name");
    case Distrust::OtherFirmware:
        return history ? Tr("it describes another firmware") : Tr("it is not a journal of this program");
    case Distrust::None:
    case Distrust::NotOurs: break;
    }
    return history ? Tr("it is no history of this program, or a damaged one")
                   : Tr("it is not a journal of this program");
}

std::string RecoveryLine(const RecoveryReport& report) {
    // KeptAs is empty when the file got no other name, so the line then points to the journal
    // where it lies.
    const std::string kept = PathText(report.KeptAs.empty() ? report.Journal : report.KeptAs);
    switch (report.Outcome) {
    case RecoveryOutcome::NoJournal: return {};
    case RecoveryOutcome::Dropped:
        return Tr("The last change to this firmware was interrupted before it wrote anything; the firmware is "
                  "unchanged and its journal has been removed.");
    case RecoveryOutcome::RolledBack:
        return Tr("The last change to this firmware was interrupted and has been undone.");
    case RecoveryOutcome::KeptChanged:
        return Tr("The journal of an interrupted change was not applied: the firmware has been changed since by "
                  "something else. It is kept as %1",
                  {kept});
    case RecoveryOutcome::KeptUntrusted:
        return Tr("A file of this firmware's journal name was not applied (%1). It is kept as %2",
                  {DistrustReason(report.Why, Distrusted::Journal), kept});
    case RecoveryOutcome::RollbackFailed:
        return Tr("The last change to this firmware was interrupted and could not be undone (%1); it will be undone "
                  "the next time the firmware is opened.",
                  {TextReason(report.Failure)});
    }
    // Reached only by an outcome the switch does not list; the caller then prints nothing, as for
    // NoJournal.
    return {};
}

std::string HistoryKeptLine(const HistoryRead& read) {
    if (!read.WorthTelling()) return {};
    return Tr("The history of this firmware is not used because %1. It is kept as %2",
              {DistrustReason(read.Why, Distrusted::History), PathText(read.KeptAs.empty() ? read.Path : read.KeptAs)});
}

// An empty result from ReadSwitch means a value that is no switch, such as History=maybe: it is
// quoted in a warning and the history stays on, so a typing error never turns it off.
bool HistoryOn(const Context& ctx) {
    const IniFile settings(ctx.SettingsFile());
    if (const std::optional<bool> on = settings.ReadSwitch("Settings", "History", true)) return *on;
    std::cerr << Tr("%1: History=%2 is not a switch (0/1, false/true, no/yes, off/on); the history stays on.",
                    {PathText(ctx.SettingsFile()), Out(settings.ReadString("Settings", "History", ""))})
              << '\n';
    return true;
}

// The settings file is read anew on each call, so a bad History value is warned about once for
// each session built.
FirmwareSession CommandSession(const Context& ctx) {
    return FirmwareSession(SessionFolders::In(ctx.AppDir()), FileHold::Throughout,
                           {HistoryOn(ctx), "tessolan-cli " TESSOLAN_VERSION});
}

void TellHistoryKept(const HistoryRead& read) {
    if (const std::string line = HistoryKeptLine(read); !line.empty()) std::cerr << line << '\n';
}

// True only when the firmware is selected and recognised. An unsupported firmware is no exception,
// so its exit code is set here, while a thrown failure goes to ReportFailure together with ctx.
bool SelectOrReport(FirmwareSession& session, const std::filesystem::path& firmware, Context& ctx) {
    if (!CheckProgramFolder(ctx)) return false;
    try {
        const RecoveryReport recovery = session.Select(firmware);
        // Told before the recognition check, so that the user hears of an undone or kept change
        // even when the firmware turns out to be unsupported.
        if (const std::string line = RecoveryLine(recovery); !line.empty()) std::cerr << line << '\n';
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return false;
    }
    if (!session.Recognised()) {
        std::cerr << Tr("This firmware version is not supported.") << '\n';
        ctx.ExitCode = kExitNotRecognised;
        return false;
    }
    return true;
}

// Load runs only on a selected and recognised firmware. When it throws, the session stays selected
// and its owner still has to let it go.
bool LoadOrReport(FirmwareSession& session, const std::filesystem::path& firmware, Context& ctx) {
    if (!SelectOrReport(session, firmware, ctx)) return false;
    try {
        session.Load();
        return true;
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return false;
    }
}

bool ReleaseOrReport(FirmwareSession& session, Context& ctx) {
    try {
        session.Release();
        return true;
    } catch (const std::exception& e) {
        // The path comes from the session, since no firmware argument is passed; Path() must
        // therefore still answer after Release has thrown.
        ReportFailure(e, session.Path(), ctx);
        return false;
    }
}

}  // namespace tessolan::cli
