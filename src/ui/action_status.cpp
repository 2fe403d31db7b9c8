#include "action_status.h"

#include <QStringList>

#include "ui_text.h"

namespace tessolan {

namespace {

QString SkipReasonText(SkipReason reason) {
    switch (reason) {
    case SkipReason::UndoData: return QStringLiteral("данные отмены не совпадают с прошивкой");
    case SkipReason::IdentificationBytes: return QStringLiteral("изменил бы байты, по которым узнаётся прошивка");
    case SkipReason::Conflict: return QStringLiteral("конфликтует с установленным патчем");
    }
    return {};
}

}  // namespace

ActionStatus StatusOf(const ActionResult& result, const Catalogue& catalogue) {
    int installed = 0;
    int removed = 0;
    int options = 0;
    int skipped = 0;
    int failed = 0;
    QStringList details;
    for (const PatchApplyResult& patch : result.Patches) {
        const TPatchRec& rec = catalogue.PatchRecs.at(static_cast<std::size_t>(patch.PatchIndex));
        const QString title = QStringLiteral("«") + Ui(rec.Title) + QStringLiteral("»");
        switch (patch.Outcome) {
        case ApplyOutcome::Written:
            if (patch.OptionsOnly) {
                ++options;
            } else if (patch.Removal) {
                ++removed;
            } else {
                ++installed;
            }
            break;
        case ApplyOutcome::Skipped:
            ++skipped;
            details << title + QStringLiteral(" пропущен: ") + SkipReasonText(patch.Skip);
            break;
        case ApplyOutcome::Failed:
            ++failed;
            // The failure's own line, not the box's first line, which repeats the title.
            details << title + QStringLiteral(" не записан") +
                           (patch.Failure.empty() ? QString() : QStringLiteral(": ") + FailureText(patch.Failure));
            break;
        }
    }
    QStringList parts;
    const auto count = [&](int n, const QString& what) {
        if (n > 0) parts << what + QStringLiteral(": ") + QString::number(n);
    };
    count(installed, QStringLiteral("Установлено"));
    count(removed, QStringLiteral("удалено"));
    count(options, QStringLiteral("опции записаны"));
    count(skipped, QStringLiteral("пропущено"));
    count(failed, QStringLiteral("не записано"));
    ActionStatus status;
    if (result.ChangedOutside) {
        status.Line = QStringLiteral("Ничего не записано: прошивка изменена другой программой.");
    } else if (parts.isEmpty()) {
        status.Line = QStringLiteral("Ничего не записано.");
    } else {
        parts.front()[0] = parts.front()[0].toUpper();
        status.Line = parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    status.Details = details.join(QLatin1Char('\n'));
    return status;
}

}  // namespace tessolan
