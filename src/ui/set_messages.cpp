#include "set_messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "file_dialog.h"
#include "text/errors.h"
#include "ui_text.h"

namespace tessolan {

namespace {

const QString kSetFilter = QStringLiteral("Набор патчей (*.json)");
const QString kNothingWritten = QStringLiteral("\nПрошивка не изменена.");

QString EntryName(const SetEntry& entry) {
    return entry.Title.empty() ? Ui(entry.Id)
                               : Ui(entry.Id) + QStringLiteral(" (") + Ui(entry.Title) + QStringLiteral(")");
}

}  // namespace

QString ChooseSetFile(QWidget* parent, bool save, const QString& suggested) {
    QFileDialog dialog(parent, save ? QStringLiteral("Сохранить набор") : QStringLiteral("Применить набор"), QString(),
                       kSetFilter);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("json"));
        if (!suggested.isEmpty()) dialog.selectFile(suggested);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    MakeRussian(dialog);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

QString SuggestedSetName(const QString& firmwarePath, const std::string& version) {
    const QFileInfo firmware(firmwarePath);
    QString name = firmware.completeBaseName() + QLatin1Char('-') + Ui(version);
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    }
    return firmware.dir().filePath(name + QStringLiteral(".json"));
}

std::variant<PatchSet, QString> ReadSetForWindow(const QString& file) {
    try {
        return ReadPatchSetFile(ToPath(file));
    } catch (const InOutError&) {
        return QStringLiteral("Не удалось открыть файл набора: ") + QDir::toNativeSeparators(file) + kNothingWritten;
    } catch (const TessolanError& e) {
        return QStringLiteral("Файл не является набором патчей: ") + FailureText(e.what()) + kNothingWritten;
    }
}

QStringList SetProblems(const SetPlan& plan) {
    QStringList lines;
    for (std::size_t n = 0; n < plan.Entries.size(); ++n) {
        for (const std::string& problem : plan.Entries[n].Problems) {
            lines << EntryName(plan.Set.Patches[n]) + QStringLiteral(": ") + FailureText(problem);
        }
    }
    return lines;
}

QString OtherFirmwareLine(const SetPlan& plan, const std::string& version) {
    if (!plan.OtherFirmware) return {};
    return QStringLiteral("Набор сохранён на прошивке %1, применяется к %2.").arg(Ui(plan.Set.Firmware), Ui(version));
}

QString NothingToInstallText(const QStringList& problems) {
    QString text = QStringLiteral("В наборе нет патчей, которые можно установить на эту прошивку.");
    if (!problems.isEmpty()) text += QStringLiteral("\n\n") + problems.join(QLatin1Char('\n'));
    return text + kNothingWritten;
}

QString AlreadyInPlaceText(const QStringList& problems) {
    QString text = QStringLiteral("Патчи набора уже установлены с его опциями.");
    if (!problems.isEmpty()) text += QStringLiteral("\n\nПропущено из набора:\n") + problems.join(QLatin1Char('\n'));
    return text + kNothingWritten;
}

QString ApplySetQuestion(const SetPlan& plan, const QString& otherFirmware) {
    // Counted are the patches the write changes, not those already as the set has them.
    const QString question = QStringLiteral("Установить патчи набора (%1) с их опциями в прошивку?").arg(plan.Changing);
    return otherFirmware.isEmpty() ? question : otherFirmware + QLatin1Char('\n') + question;
}

QStringList NotInstalledEntries(const SetPlan& plan, const SetResult& result) {
    QStringList lines;
    for (std::size_t n = 0; n < plan.Entries.size() && n < result.EntryDone.size(); ++n) {
        if (plan.Entries[n].PatchIndex >= 0 && plan.Entries[n].Problems.empty() && !result.EntryDone[n]) {
            lines << EntryName(plan.Set.Patches[n]) + QStringLiteral(": не установлен");
        }
    }
    return lines;
}

QString SetReport(const QString& otherFirmware, const QStringList& skipped) {
    QString report = otherFirmware;
    if (!skipped.isEmpty()) {
        if (!report.isEmpty()) report += QStringLiteral("\n\n");
        report += QStringLiteral("Пропущено из набора:\n") + skipped.join(QLatin1Char('\n'));
    }
    return report;
}

}  // namespace tessolan
