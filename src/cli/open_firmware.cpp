#include <iostream>

#include "cli_context.h"
#include "session/firmware_session.h"
#include "settings/settings_file.h"
#include "text/path_text.h"
#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan::cli {

std::string RecoveryLine(const RecoveryReport& report) {
    const std::string kept = PathText(report.KeptAs.empty() ? report.Journal : report.KeptAs);
    switch (report.Outcome) {
    case RecoveryOutcome::NoJournal: return {};
    case RecoveryOutcome::Dropped:
        return "The last change to this firmware was interrupted before it wrote anything; the firmware is unchanged "
               "and its journal has been removed.";
    case RecoveryOutcome::RolledBack: return "The last change to this firmware was interrupted and has been undone.";
    case RecoveryOutcome::KeptChanged:
        return "The journal of an interrupted change was not applied: the firmware has been changed since by something "
               "else. It is kept as " +
               kept;
    case RecoveryOutcome::KeptUntrusted: {
        const char* why = "it is not a journal of this program";
        switch (report.Why) {
        case Distrust::Link: why = "it is a link"; break;
        case Distrust::NotAFile: why = "it is not a regular file"; break;
        case Distrust::OtherOwner: why = "it belongs to another user"; break;
        case Distrust::OthersMayWrite: why = "others may write it"; break;
        case Distrust::OtherFile: why = "it was written for another file"; break;
        case Distrust::TooLarge: why = "it is too large to be a journal of this firmware"; break;
        case Distrust::HardLinks: why = "it has more than one name"; break;
        case Distrust::None:
        case Distrust::OtherFirmware:
        case Distrust::NotOurs: break;
        }
        return std::string("A file of this firmware's journal name was not applied (") + why + "). It is kept as " +
               kept;
    }
    case RecoveryOutcome::RollbackFailed:
        return "The last change to this firmware was interrupted and could not be undone (" + report.Failure +
               "); it will be undone the next time the firmware is opened.";
    }
    return {};
}

bool HistoryOn(const Context& ctx) {
    const IniFile settings(ctx.SettingsFile());
    if (const std::optional<bool> on = settings.ReadSwitch("Settings", "History", true)) return *on;
    std::cerr << PathText(ctx.SettingsFile()) << ": History=" << Out(settings.ReadString("Settings", "History", ""))
              << " is not a switch (0/1, false/true, no/yes, off/on); the history stays on.\n";
    return true;
}

FirmwareSession CommandSession(const Context& ctx) {
    return FirmwareSession(SessionFolders::In(ctx.AppDir()), FileHold::Throughout,
                           {HistoryOn(ctx), "tessolan-cli " TESSOLAN_VERSION});
}

void TellHistoryKept(const std::string& text) {
    if (!text.empty()) std::cerr << Out(text) << '\n';
}

bool SelectOrReport(FirmwareSession& session, const std::filesystem::path& firmware, Context& ctx) {
    if (!CheckProgramFolder(ctx)) return false;
    try {
        const RecoveryReport recovery = session.Select(firmware);
        if (const std::string line = RecoveryLine(recovery); !line.empty()) std::cerr << line << '\n';
    } catch (const std::exception& e) {
        ReportFailure(e, firmware, ctx);
        return false;
    }
    if (!session.Recognised()) {
        std::cerr << Out(std::string(texts::kUnsupportedFirmware)) << '\n';
        ctx.ExitCode = kExitNotRecognised;
        return false;
    }
    return true;
}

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
        ReportFailure(e, session.Path(), ctx);
        return false;
    }
}

}  // namespace tessolan::cli
