/*
 * Saves the installed patches of a recognised firmware as a set file and installs such a file
 * again. Saving and applying both give up while a build runs, then ask for a file, where an empty
 * name ends the action quietly. Applying goes from file to plan to question to write: the session
 * plans and writes, the write controller shows the result and refreshes the states, and the texts
 * come from the message functions.
 */
#include "set_controller.h"

#include <QPushButton>
#include <string>
#include <utility>
#include <variant>

#include "finally.h"
#include "main_window.h"
#include "prompt_questions.h"
#include "session/set_file.h"
#include "set_messages.h"
#include "ui_text.h"
#include "write_controller.h"

namespace tessolan {

void SetController::UpdateButtons() {
    const bool loaded = m_ui.Session.Recognised();
    m_ui.SaveSet->setEnabled(loaded);
    m_ui.ApplySet->setEnabled(loaded);
    m_ui.History->setEnabled(loaded);
}

QString SetController::Choose(bool save, const QString& suggested) {
    return m_chooser ? m_chooser(&m_ui.Window, save, suggested) : ChooseSetFile(&m_ui.Window, save, suggested);
}

void SetController::Save() {
    if (m_ui.Window.BuildRunning() || !m_ui.Session.Recognised()) {
        return;
    }
    const QString file = Choose(true, SuggestedSetName(m_ui.FirmwarePath, m_ui.Session.Identity().Version));
    if (file.isEmpty()) {
        return;
    }
    try {
        SaveSetFile(m_ui.Session, ToPath(file));
    } catch (const SetFileWriteError& e) {
        m_ui.Prompts.Error(&m_ui.Window, SaveSetFailureText(file, e.Code().value()));
    }
}

void SetController::Apply() {
    if (m_ui.Window.BuildRunning() || !m_ui.Session.Recognised() || !m_writes.FieldNamesLoadedFirmware()) {
        return;
    }
    const QString file = Choose(false, {});
    if (file.isEmpty()) {
        return;
    }
    // Holds either the set or the finished text of the error box; get_if gives null when the set
    // was read.
    std::variant<PatchSet, QString> read = ReadSetForWindow(file);
    if (const QString* failure = std::get_if<QString>(&read)) {
        m_ui.Prompts.Error(&m_ui.Window, *failure);
        return;
    }
    // The set is handed on to the plan here, so read is not used again and the later texts take
    // names from plan.Set.
    const SetPlan plan = m_ui.Session.PlanSet(std::move(std::get<PatchSet>(read)));
    QStringList skipped = SetProblems(plan);
    const QString otherFirmware = OtherFirmwareLine(plan, m_ui.Session.Identity().Version);
    // Tested before Changing, so that a set naming nothing installable is never reported as
    // already in place.
    if (plan.Named.empty()) {
        m_ui.Prompts.Error(&m_ui.Window, NothingToInstallText(skipped));
        return;
    }
    if (plan.Changing == 0) {
        m_ui.Prompts.Warn(&m_ui.Window, AlreadyInPlaceText(skipped));
        return;
    }
    if (!m_ui.Prompts.AskYesNo(&m_ui.Window, ApplySetQuestion(plan, otherFirmware))) {
        return;
    }

    PromptQuestions questions(m_ui.Prompts, &m_ui.Window);
    SetResult result;
    {
        // Disabled after every Apply, also when the refresh fails.
        const Finally disable([this] { m_ui.Button2->setEnabled(false); });
        // If this throws, disable still runs as the block is left, but the refresh and the closing
        // report are skipped.
        result = m_ui.Session.ApplySet(plan, questions);
        m_writes.ShowResult(result.Action);
    }
    m_writes.RefreshStates();
    skipped << NotInstalledEntries(plan, result);
    if (const QString report = SetReport(otherFirmware, skipped); !report.isEmpty()) {
        m_ui.Prompts.Warn(&m_ui.Window, report);
    }
}

}  // namespace tessolan
