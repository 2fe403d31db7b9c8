// Patch sets in the window: the installed patches and their option values saved to a file, and a
// saved set installed again (on this firmware or a newer one) through the Apply button's own path.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <vector>

#include "finally.h"
#include "main_window.h"
#include "operations/patch_options.h"
#include "operations/patch_set.h"
#include "prompt_questions.h"
#include "text/errors.h"
#include "ui_text.h"
#include "user_prompts.h"

namespace tessolan {

namespace {

const QString kSetFilter = QStringLiteral("Набор патчей (*.json)");

QString ChooseWithDialog(QWidget* parent, bool save) {
    if (save) {
        QFileDialog dialog(parent, QStringLiteral("Сохранить набор"), QString(), kSetFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("json"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    }
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Применить набор"), QString(), kSetFilter);
}

QString EntryName(const SetEntry& entry) {
    return entry.Title.empty() ? Ui(entry.Id)
                               : Ui(entry.Id) + QStringLiteral(" (") + Ui(entry.Title) + QStringLiteral(")");
}

}  // namespace

void TForm1::UpdateSetButtons() {
    const bool loaded = m_session.Recognised();
    m_saveSet->setEnabled(loaded);
    m_applySet->setEnabled(loaded);
}

void TForm1::SaveSetClick() {
    if (BuildRunning() || !m_session.Recognised()) {
        return;
    }
    const QString file = m_setFileChooser ? m_setFileChooser(this, true) : ChooseWithDialog(this, true);
    if (file.isEmpty()) {
        return;
    }
    const std::string json = PatchSetToJson(ExportPatchSet(m_catalogue, m_session.Identity().Version));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(json.data(), static_cast<qint64>(json.size())) != static_cast<qint64>(json.size()) || !out.flush()) {
        m_prompts.Error(this, QStringLiteral("Не удалось записать файл набора: ") + QDir::toNativeSeparators(file));
    }
}

void TForm1::ApplySetClick() {
    if (BuildRunning() || !m_session.Recognised() || !FieldNamesLoadedFirmware()) {
        return;
    }
    const QString file = m_setFileChooser ? m_setFileChooser(this, false) : ChooseWithDialog(this, false);
    if (file.isEmpty()) {
        return;
    }
    const QString nothingWritten = QStringLiteral("\nПрошивка не изменена.");
    PatchSet set;
    try {
        set = ReadPatchSetFile(ToPath(file));
    } catch (const InOutError&) {
        m_prompts.Error(
            this, QStringLiteral("Не удалось открыть файл набора: ") + QDir::toNativeSeparators(file) + nothingWritten);
        return;
    } catch (const TessolanError& e) {
        m_prompts.Error(this,
                        QStringLiteral("Файл не является набором патчей: ") + FailureText(e.what()) + nothingWritten);
        return;
    }

    const SetPlan plan = m_session.PlanSet(std::move(set));
    QStringList skipped;
    for (std::size_t n = 0; n < plan.Entries.size(); ++n) {
        for (const std::string& problem : plan.Entries[n].Problems) {
            skipped << EntryName(plan.Set.Patches[n]) + QStringLiteral(": ") + FailureText(problem);
        }
    }
    const std::string& version = m_session.Identity().Version;
    const QString otherFirmware =
        plan.OtherFirmware
            ? QStringLiteral("Набор сохранён на прошивке %1, применяется к %2.").arg(Ui(plan.Set.Firmware), Ui(version))
            : QString();
    if (plan.Named.empty()) {
        QString text = QStringLiteral("В наборе нет патчей, которые можно установить на эту прошивку.");
        if (!skipped.isEmpty()) text += QStringLiteral("\n\n") + skipped.join(QLatin1Char('\n'));
        m_prompts.Error(this, text + nothingWritten);
        return;
    }

    QString question = QStringLiteral("Установить патчи набора (%1) с их опциями в прошивку?").arg(plan.Named.size());
    if (!otherFirmware.isEmpty()) question = otherFirmware + QLatin1Char('\n') + question;
    if (!m_prompts.AskYesNo(this, question)) {
        return;
    }

    PromptQuestions questions(m_prompts, this);
    SetResult result;
    {
        // Disabled after every Apply, also when the refresh fails.
        const Finally disable([this] { m_Button2->setEnabled(false); });
        result = m_session.ApplySet(plan, questions);
        ShowActionResult(result.Action);
    }
    RefreshStates();

    for (std::size_t n = 0; n < plan.Entries.size(); ++n) {
        if (plan.Entries[n].PatchIndex >= 0 && plan.Entries[n].Problems.empty() && !result.EntryDone[n]) {
            skipped << EntryName(plan.Set.Patches[n]) + QStringLiteral(": не установлен");
        }
    }
    if (skipped.isEmpty() && otherFirmware.isEmpty()) {
        return;
    }
    QString report = otherFirmware;
    if (!skipped.isEmpty()) {
        if (!report.isEmpty()) report += QStringLiteral("\n\n");
        report += QStringLiteral("Пропущено из набора:\n") + skipped.join(QLatin1Char('\n'));
    }
    m_prompts.Warn(this, report);
}

}  // namespace tessolan
