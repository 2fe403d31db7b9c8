/*
 * Builds the Russian texts of the patch-set actions, runs their file chooser and turns a failed
 * read into an error text. Faults and problems are worded by the local helpers, which the public
 * functions wrap in full messages. The functions keep no state between calls: plan problems become
 * lines first, and the caller passes these lines on to the error, the warning or the closing
 * report. Texts for a set that was not applied end with the line saying the firmware is unchanged.
 */
#include "set_messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "file_dialog.h"
#include "session/set_file.h"
#include "text/errors.h"
#include "ui_text.h"

namespace tessolan {

namespace {

const QString kSetFilter = QStringLiteral("Набор патчей (*.json)");
const QString kNothingWritten = QStringLiteral("\nПрошивка не изменена.");

// The field of a set as the user knows it, in the case after "нет" (genitive).
QString FieldName(SetField field) {
    switch (field) {
    case SetField::Firmware: return QStringLiteral("версии прошивки");
    case SetField::Patches: return QStringLiteral("списка патчей");
    case SetField::Id: return QStringLiteral("идентификатора патча");
    case SetField::Title: return QStringLiteral("названия патча");
    case SetField::Version: return QStringLiteral("версии патча");
    case SetField::Group: return QStringLiteral("группы патча");
    case SetField::Options: return QStringLiteral("опций патча");
    }
    // Reached only by a value outside the enumerators above; the switch has no default.
    return {};
}

// Why the file is not a set, after "Файл не является набором патчей: FILE — ".
QString FaultText(const SetFileError& e) {
    const SetFileError::Where& at = e.At();
    // Built before the switch because several faults begin with it. For entry 3 without a version
    // the text becomes "в записи 3 нет версии патча."
    const QString entry = QStringLiteral("в записи %1 ").arg(at.Entry);
    switch (e.Fault()) {
    case SetFileFault::Folder: return QStringLiteral("это папка.");
    case SetFileFault::NotPlainFile: return QStringLiteral("это не обычный файл.");
    case SetFileFault::TooLarge:
        // The shift by 20 turns bytes into whole units of 1048576 bytes, dropping any remainder:
        // 1048576 gives 1, and so would 1572864.
        return QStringLiteral("он больше %1 МБ.").arg(static_cast<qulonglong>(kMaxSetFileBytes >> 20));
    case SetFileFault::NotJson:
        return at.Line == 0 ? QStringLiteral("в нём нарушен синтаксис.")
                            : QStringLiteral("в нём нарушен синтаксис (строка %1, столбец %2).")
                                  .arg(static_cast<qulonglong>(at.Line))
                                  .arg(static_cast<qulonglong>(at.Column));
    case SetFileFault::NumberOutOfRange: return QStringLiteral("в нём есть слишком большое число.");
    case SetFileFault::NotAnObject: return QStringLiteral("в нём нет описания набора.");
    case SetFileFault::NoPatchList: return QStringLiteral("в нём нет списка патчей.");
    case SetFileFault::EntryNotObject: return entry + QStringLiteral("списка патчей нет описания патча.");
    case SetFileFault::MissingField: return entry + QStringLiteral("нет ") + FieldName(at.Field) + QLatin1Char('.');
    case SetFileFault::FieldNotText:
        // Entry 0 means that the field belongs to the set itself and not to one of its patches, so
        // the text begins with "в нём" instead of an entry number.
        return (at.Entry == 0 ? QStringLiteral("в нём ") : entry) + QStringLiteral("вместо ") + FieldName(at.Field) +
               QStringLiteral(" стоит не текст.");
    case SetFileFault::OptionsNotObject: return entry + QStringLiteral("опции патча записаны не списком.");
    case SetFileFault::OptionNotText:
        return entry + QStringLiteral("у опции «%1» значение не текст.").arg(Ui(at.Option));
    }
    return QStringLiteral("его нельзя прочитать.");
}

QString ProblemText(const SetProblem& problem) {
    switch (problem.What) {
    case SetProblem::Kind::NoPatch: return QStringLiteral("нет патча с таким идентификатором для этой прошивки");
    case SetProblem::Kind::NoOption: return QStringLiteral("у патча нет опции «%1»").arg(Ui(problem.Option));
    case SetProblem::Kind::NoValue:
        return QStringLiteral("у опции «%1» нет значения «%2»").arg(Ui(problem.Option), Ui(problem.Value));
    }
    return {};
}

QString EntryName(const SetEntry& entry) {
    // The title is optional: id "a" alone gives "a", and with title "B" it gives "a (B)".
    return entry.Title.empty() ? Ui(entry.Id)
                               : Ui(entry.Id) + QStringLiteral(" (") + Ui(entry.Title) + QStringLiteral(")");
}

}  // namespace

QString ChooseSetFile(QWidget* parent, bool save, const QString& suggested) {
    QFileDialog dialog(parent, save ? QStringLiteral("Сохранить набор") : QStringLiteral("Применить набор"), QString(),
                       kSetFilter);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt adds this suffix when the name typed has none, so "my" is saved as "my.json".
        dialog.setDefaultSuffix(QStringLiteral("json"));
        if (!suggested.isEmpty()) dialog.selectFile(suggested);
    } else {
        // Only a file that exists can be accepted for reading.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    MakeRussian(dialog);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

QString SuggestedSetName(const QString& firmwarePath, const std::string& version) {
    const QFileInfo firmware(firmwarePath);
    // completeBaseName drops only the last suffix: "fw.1.bin" at version "2/0" gives "fw.1-2/0",
    // which the loop below turns into "fw.1-2_0".
    QString name = firmware.completeBaseName() + QLatin1Char('-') + Ui(version);
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    }
    // The folder is joined only after the replacement, as its own separators and drive colon would
    // otherwise become "_".
    return firmware.dir().filePath(name + QStringLiteral(".json"));
}

QString SaveSetFailureText(const QString& file, int code) {
    return QStringLiteral("Не удалось записать файл набора: %1 (код ошибки системы %2). Набор не сохранён; "
                          "файл, если он там был, остался прежним.")
        .arg(QDir::toNativeSeparators(file))
        .arg(code);
}

std::variant<PatchSet, QString> ReadSetForWindow(const QString& file) {
    // A file that cannot be opened and a file that is not a set get different texts. Exceptions of
    // other types pass through to the caller.
    try {
        return ReadSetFile(ToPath(file));
    } catch (const InOutError&) {
        return QStringLiteral("Не удалось открыть файл набора: ") + QDir::toNativeSeparators(file) + kNothingWritten;
    } catch (const SetFileError& e) {
        return QStringLiteral("Файл не является набором патчей: ") + QDir::toNativeSeparators(file) +
               QStringLiteral(" — ") + FaultText(e) + kNothingWritten;
    }
}

QStringList SetProblems(const SetPlan& plan) {
    QStringList lines;
    // Entries and Set.Patches run in parallel: index n is the same patch in both, the first
    // holding what planning found and the second its id and title. An entry with two problems
    // gives two lines.
    for (std::size_t n = 0; n < plan.Entries.size(); ++n) {
        for (const SetProblem& problem : plan.Entries[n].Problems) {
            lines << EntryName(plan.Set.Patches[n]) + QStringLiteral(": ") + ProblemText(problem);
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
    // EntryDone is matched to the entries by index and may be shorter than them; entries past its
    // end are not reported.
    for (std::size_t n = 0; n < plan.Entries.size() && n < result.EntryDone.size(); ++n) {
        // Entries with problems are left out because SetProblems has already given them lines, and
        // the caller joins both lists into one report.
        if (plan.Entries[n].PatchIndex >= 0 && plan.Entries[n].Problems.empty() && !result.EntryDone[n]) {
            lines << EntryName(plan.Set.Patches[n]) + QStringLiteral(": не установлен");
        }
    }
    return lines;
}

QString SetReport(const QString& otherFirmware, const QStringList& skipped) {
    QString report = otherFirmware;
    if (!skipped.isEmpty()) {
        // The blank line goes in only between two parts, so a report without the other-firmware
        // line starts directly with the skipped entries.
        if (!report.isEmpty()) report += QStringLiteral("\n\n");
        report += QStringLiteral("Пропущено из набора:\n") + skipped.join(QLatin1Char('\n'));
    }
    return report;
}

}  // namespace tessolan
