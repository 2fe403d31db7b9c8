// Patch sets in the window: the installed patches and their option values saved to a file, and a
// saved set installed again (on this firmware or a newer one) through the Apply button's own path.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <vector>

#include "main_window.h"
#include "operations/apply.h"
#include "operations/patch_options.h"
#include "operations/patch_set.h"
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
    return entry.Title.empty() ? Ui(entry.Id) : Ui(entry.Id) + QStringLiteral(" (") + Ui(entry.Title) + QStringLiteral(")");
}

// Whether the entry ended as the set wants it: its patch installed and its options at the chosen values.
bool EntryApplied(const Catalogue& catalogue, const SetEntry& entry, const SetEntryPlan& plan) {
    if (plan.PatchIndex < 0 || !plan.Problems.empty()) return false;
    if (!catalogue.PatchRecs[static_cast<std::size_t>(plan.PatchIndex)].Installed) return false;
    return entry.Options.empty() || OptionsShownValues(catalogue, plan.PatchIndex) == plan.Shown;
}

}  // namespace

void TForm1::UpdateSetButtons() {
    const bool loaded = !m_firmwareVersion.empty();
    m_saveSet->setEnabled(loaded);
    m_applySet->setEnabled(loaded);
}

void TForm1::SaveSetClick() {
    if (BuildRunning() || m_firmwareVersion.empty()) {
        return;
    }
    const QString file = m_setFileChooser ? m_setFileChooser(this, true) : ChooseWithDialog(this, true);
    if (file.isEmpty()) {
        return;
    }
    const std::string json = PatchSetToJson(ExportPatchSet(m_catalogue, m_firmwareVersion));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(json.data(), static_cast<qint64>(json.size())) != static_cast<qint64>(json.size()) || !out.flush()) {
        m_prompts.Error(this, QStringLiteral("Не удалось записать файл набора: ") + QDir::toNativeSeparators(file));
    }
}

void TForm1::ApplySetClick() {
    if (BuildRunning() || m_firmwareVersion.empty() || !FieldNamesLoadedFirmware()) {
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
        m_prompts.Error(this, QStringLiteral("Не удалось открыть файл набора: ") + QDir::toNativeSeparators(file) +
                                  nothingWritten);
        return;
    } catch (const TessolanError& e) {
        m_prompts.Error(this, QStringLiteral("Файл не является набором патчей: ") + FailureText(e.what()) + nothingWritten);
        return;
    }

    const std::vector<SetEntryPlan> plans = ResolvePatchSet(m_catalogue, set);
    QStringList skipped;
    std::vector<int32_t> named;
    for (std::size_t n = 0; n < plans.size(); ++n) {
        for (const std::string& problem : plans[n].Problems) {
            skipped << EntryName(set.Patches[n]) + QStringLiteral(": ") + FailureText(problem);
        }
        if (plans[n].PatchIndex >= 0 && std::find(named.begin(), named.end(), plans[n].PatchIndex) == named.end()) {
            named.push_back(plans[n].PatchIndex);
        }
    }
    const QString otherFirmware =
        !set.Firmware.empty() && set.Firmware != m_firmwareVersion
            ? QStringLiteral("Набор сохранён на прошивке %1, применяется к %2.").arg(Ui(set.Firmware), Ui(m_firmwareVersion))
            : QString();
    if (named.empty()) {
        QString text = QStringLiteral("В наборе нет патчей, которые можно установить на эту прошивку.");
        if (!skipped.isEmpty()) text += QStringLiteral("\n\n") + skipped.join(QLatin1Char('\n'));
        m_prompts.Error(this, text + nothingWritten);
        return;
    }

    QString question = QStringLiteral("Установить патчи набора (%1) с их опциями в прошивку?").arg(named.size());
    if (!otherFirmware.isEmpty()) question = otherFirmware + QLatin1Char('\n') + question;
    if (!m_prompts.AskYesNo(this, question)) {
        return;
    }

    // The set replaces the marks: only its patches are installed by this Apply.
    ApplyOptions options;
    for (TPatchRec& patch : m_catalogue.PatchRecs) patch.Pending = false;
    for (std::size_t n = 0; n < plans.size(); ++n) {
        const SetEntryPlan& plan = plans[n];
        if (plan.PatchIndex < 0) continue;
        TPatchRec& patch = m_catalogue.PatchRecs[static_cast<std::size_t>(plan.PatchIndex)];
        patch.Pending = !patch.Installed;
        const bool listed = std::any_of(options.OptionValues.begin(), options.OptionValues.end(),
                                        [&](const auto& values) { return values.first == plan.PatchIndex; });
        if (!listed && OptionsDiffer(m_catalogue, plan.PatchIndex, plan.Shown)) {
            options.OptionValues.emplace_back(plan.PatchIndex, plan.Shown);
        }
    }
    const bool anything = !options.OptionValues.empty() ||
                          std::any_of(m_catalogue.PatchRecs.begin(), m_catalogue.PatchRecs.end(),
                                      [](const TPatchRec& p) { return p.Pending; });
    if (anything) {
        ApplyAndRefresh(options);
    }

    for (std::size_t n = 0; n < plans.size(); ++n) {
        if (plans[n].PatchIndex >= 0 && plans[n].Problems.empty() && !EntryApplied(m_catalogue, set.Patches[n], plans[n])) {
            skipped << EntryName(set.Patches[n]) + QStringLiteral(": не установлен");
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
