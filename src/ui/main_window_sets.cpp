// Patch sets in the window: the installed patches and their option values saved to a file, and a
// saved set installed again (on this firmware or a newer one) through the Apply button's own path.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <string>
#include <variant>

#include "finally.h"
#include "main_window.h"
#include "operations/patch_set.h"
#include "prompt_questions.h"
#include "set_messages.h"
#include "user_prompts.h"

namespace tessolan {

// The three buttons depend on recognition alone. The click handlers still test for a running build
// themselves, since an enabled button says nothing about that.
void TForm1::UpdateSetButtons() {
    const bool loaded = m_session.Recognised();
    m_saveSet->setEnabled(loaded);
    m_applySet->setEnabled(loaded);
    m_history->setEnabled(loaded);
}

void TForm1::SaveSetClick() {
    if (BuildRunning() || !m_session.Recognised()) {
        return;
    }
    const QString suggested = SuggestedSetName(m_firmwarePath, m_session.Identity().Version);
    // A chooser set in m_setFileChooser replaces the standard dialog. The flag is true for saving
    // and false for opening, and an empty name means cancelled.
    const QString file = m_setFileChooser ? m_setFileChooser(this, true, suggested)
                                          : ChooseSetFile(this, true, suggested);
    if (file.isEmpty()) {
        return;
    }
    const std::string json = PatchSetToJson(ExportPatchSet(m_catalogue, m_session.Identity().Version));
    QFile out(file);
    // The steps run in order and stop at the first failure, with one message for all of them. The
    // flush belongs to the test because QFile buffers: a full disk may show only there, after
    // write has accepted every byte.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(json.data(), static_cast<qint64>(json.size())) != static_cast<qint64>(json.size()) || !out.flush()) {
        m_prompts.Error(this, QStringLiteral("Не удалось записать файл набора: ") + QDir::toNativeSeparators(file));
    }
}

void TForm1::ApplySetClick() {
    if (BuildRunning() || !m_session.Recognised() || !FieldNamesLoadedFirmware()) {
        return;
    }
    const QString file = m_setFileChooser ? m_setFileChooser(this, false, {}) : ChooseSetFile(this, false, {});
    if (file.isEmpty()) {
        return;
    }
    std::variant<PatchSet, QString> read = ReadSetForWindow(file);
    if (const QString* failure = std::get_if<QString>(&read)) {
        m_prompts.Error(this, *failure);
        return;
    }
    // The variant holds a PatchSet here, as the error text has already returned.
    const SetPlan plan = m_session.PlanSet(std::move(std::get<PatchSet>(read)));
    QStringList skipped = SetProblems(plan);
    const QString otherFirmware = OtherFirmwareLine(plan, m_session.Identity().Version);
    // Tested before Changing, so that a set with nothing to install is not reported as already in
    // place.
    if (plan.Named.empty()) {
        m_prompts.Error(this, NothingToInstallText(skipped));
        return;
    }
    if (plan.Changing == 0) {
        m_prompts.Warn(this, AlreadyInPlaceText(skipped));
        return;
    }
    if (!m_prompts.AskYesNo(this, ApplySetQuestion(plan, otherFirmware))) {
        return;
    }

    PromptQuestions questions(m_prompts, this);
    // Declared outside the block because the report needs it afterwards. The block ends before
    // RefreshStates, so Button2 is already disabled when the refresh starts.
    SetResult result;
    {
        // Disabled after every Apply, also when the refresh fails.
        const Finally disable([this] { m_Button2->setEnabled(false); });
        result = m_session.ApplySet(plan, questions);
        ShowActionResult(result.Action);
        ShowStatus(result.Action);
    }
    RefreshStates();
    // Problems found while planning and entries that failed to install end up in one list, and so
    // in one message.
    skipped << NotInstalledEntries(plan, result);
    if (const QString report = SetReport(otherFirmware, skipped); !report.isEmpty()) {
        m_prompts.Warn(this, report);
    }
}

}  // namespace tessolan
