/*
 * Turns the per-patch results of a writing action into Russian text for the user. StatusOf walks
 * the results once, counting outcomes and collecting a detail line for each skipped or failed
 * patch, then joins the non-zero counts into one sentence. FailedWriteText words a single failure
 * for a message box. Titles are looked up in the catalogue by patch index, so the catalogue must
 * be the one the results were made with.
 */
#include "action_status.h"

#include <QStringList>

#include "ui_text.h"

namespace tessolan {

namespace {

QString Quoted(const Catalogue& catalogue, int32_t patchIndex) {
    // at() throws std::out_of_range for an index outside the catalogue; a negative one becomes a
    // huge size_t and is caught the same way.
    return QStringLiteral("«") + Ui(catalogue.PatchRecs.at(static_cast<std::size_t>(patchIndex)).Title) +
           QStringLiteral("»");
}

QString SkipReasonText(const PatchApplyResult& patch, const Catalogue& catalogue) {
    switch (patch.Skip) {
    case SkipReason::UndoData: return QStringLiteral("данные отмены не совпадают с прошивкой");
    case SkipReason::IdentificationBytes: return QStringLiteral("изменил бы байты, по которым узнаётся прошивка");
    case SkipReason::Conflict:
        // Conflict.With is the index of the other patch; WithInstalled only chooses the wording
        // before its title.
        return (patch.Conflict.WithInstalled ? QStringLiteral("конфликтует с установленным патчем ")
                                             : QStringLiteral("конфликтует с отмеченным патчем ")) +
               Quoted(catalogue, patch.Conflict.With);
    }
    return {};
}

}  // namespace

ActionStatus StatusOf(const ActionResult& result, const Catalogue& catalogue) {
    int installed = 0;
    int removed = 0;
    int options = 0;
    int unchanged = 0;
    int skipped = 0;
    int failed = 0;
    QStringList details;
    for (const PatchApplyResult& patch : result.Patches) {
        const QString title = Quoted(catalogue, patch.PatchIndex);
        switch (patch.Outcome) {
        case ApplyOutcome::Written:
            switch (patch.What) {
            case PatchChange::Install: ++installed; break;
            case PatchChange::Remove: ++removed; break;
            case PatchChange::Options: ++options; break;
            }
            break;
        case ApplyOutcome::Unchanged: ++unchanged; break;
        case ApplyOutcome::Skipped:
            ++skipped;
            details << title + QStringLiteral(" пропущен: ") + SkipReasonText(patch, catalogue);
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
        // Zero counts add nothing, so an empty parts list later means that nothing was written,
        // skipped or failed.
        if (n > 0) parts << what + QStringLiteral(": ") + QString::number(n);
    };
    count(installed, QStringLiteral("Установлено"));
    count(removed, QStringLiteral("удалено"));
    count(options, QStringLiteral("опции записаны"));
    count(skipped, QStringLiteral("пропущено"));
    count(failed, QStringLiteral("не записано"));
    ActionStatus status;
    // Takes precedence over the counts; the details gathered above are still returned.
    if (result.ChangedOutside) {
        status.Line = QStringLiteral("Ничего не записано: прошивка изменена другой программой.");
    } else if (parts.isEmpty()) {
        status.Line = unchanged > 0 ? QStringLiteral("Ничего не записано: всё уже в нужном состоянии.")
                                    : QStringLiteral("Ничего не записано.");
    } else {
        // Added only now, after the emptiness test, so that unchanged patches alone give the
        // "nothing written" sentence instead of a count.
        count(unchanged, QStringLiteral("без изменений"));
        // Any of the counts may come first, and all but the first wording start in lower case: one
        // removed and two unchanged give "Удалено: 1, без изменений: 2."
        parts.front()[0] = parts.front()[0].toUpper();
        status.Line = parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    status.Details = details.join(QLatin1Char('\n'));
    return status;
}

QString FailedWriteText(const PatchApplyResult& patch, const Catalogue& catalogue) {
    QString text = QStringLiteral("Возникла проблема при попытке применить/отменить патч \"") +
                   Ui(catalogue.PatchRecs.at(static_cast<std::size_t>(patch.PatchIndex)).Title) + QStringLiteral("\"!");
    // Without a failure text the box keeps its single line.
    if (!patch.Failure.empty()) text += QStringLiteral("\r\n") + FailureText(patch.Failure);
    return text;
}

}  // namespace tessolan
