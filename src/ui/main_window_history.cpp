// The history in the window: the dialog lists the records, and the state after one of them comes
// back through the session's Restore, after asking (No being the default).
#include <QString>

#include "history_dialog.h"
#include "main_window.h"
#include "prompt_questions.h"
#include "ui_text.h"
#include "user_prompts.h"

namespace tessolan {

namespace {

// Record 0 stands for the state before anything was recorded, so it gets wording of its own; with
// 3 the question names the state after record 3.
QString RestoreQuestion(uint64_t to) {
    const QString state = to == 0 ? QStringLiteral("в исходное состояние, каким она была до первой записи истории")
                                  : QStringLiteral("в состояние после записи %1 истории").arg(to);
    return QStringLiteral("Вернуть прошивку %1? Всё, что записано после неё, будет отменено. Возврат тоже "
                          "запишется в историю, и его можно будет отменить так же.")
        .arg(state);
}

// Only the digits go through toUpper, because the member call binds before the plus: offset 6719
// gives 0x1A3F, with the x left small.
QString OffsetText(int64_t offset) {
    return QStringLiteral("0x") + QString::number(offset, 16).toUpper();
}

}  // namespace

void TForm1::HistoryClick() {
    // The dialog can lead to a write, so it opens only with no build running, a recognised
    // firmware and FieldNamesLoadedFirmware agreeing.
    if (BuildRunning() || !m_session.Recognised() || !FieldNamesLoadedFirmware()) {
        return;
    }
    HistoryDialog dialog(this);
    const HistoryView view = m_session.ReadHistory();
    if (view.Read.WorthTelling()) {
        m_prompts.Warn(this, Ui(HistoryKeptText(view.Read)));
    }
    dialog.Show(view);
    // The lambda holds the local dialog by reference. That works because the dialog is also the
    // sender: when it is destroyed at the end of HistoryClick, the connection goes with it. Guard
    // wraps each restore by itself, inside the running dialog.
    connect(&dialog, &HistoryDialog::RestoreClicked, this,
            [this, &dialog](uint64_t to) { Guard([&] { RestoreFromHistory(dialog, to); }); });
    m_prompts.RunDialog(dialog);
}

// Makes one attempt, or two if the user agrees to write over outside changes, then tells about
// recovery and history before the outcome itself. Only a No to the first question skips the
// refresh at the end.
void TForm1::RestoreFromHistory(HistoryDialog& dialog, uint64_t to) {
    if (!m_prompts.AskYesNo(&dialog, RestoreQuestion(to))) {
        return;
    }
    PromptQuestions questions(m_prompts, &dialog);
    RestoreResult result = m_session.Restore(to, false, false, questions);
    // Disagreement is dereferenced only once the outcome is known to be ChangedOutside, since the
    // right side of the && runs last. A Yes repeats the call with the second argument true; a No
    // keeps the first result, which the switch passes over without a message.
    if (result.Outcome == RestoreOutcome::ChangedOutside &&
        m_prompts.AskYesNo(&dialog, QStringLiteral("Прошивка изменена другой программой: по смещению %1 в ней уже не "
                                                   "то, что записано в истории. Всё равно вернуть это состояние, "
                                                   "записав поверх?")
                                        .arg(OffsetText(*result.Disagreement)))) {
        result = m_session.Restore(to, true, false, questions);
    }
    if (result.Recovery.WorthTelling()) {
        m_prompts.Warn(&dialog, Ui(RecoveryText(result.Recovery)));
    }
    if (!result.HistoryKept.empty()) {
        m_prompts.Warn(&dialog, Ui(result.HistoryKept));
    }
    switch (result.Outcome) {
    case RestoreOutcome::NothingToDo:
        m_prompts.Warn(&dialog, QStringLiteral("Прошивка уже в этом состоянии; ничего не записано."));
        break;
    case RestoreOutcome::NoHistory:
        m_prompts.Warn(&dialog,
                       result.Missing == NoHistoryReason::Off
                           ? QStringLiteral("История выключена (History=0 в Tessolan.ini): возврат нельзя было бы "
                                            "отменить, поэтому ничего не записано.")
                           : QStringLiteral("Истории этой прошивки нет или она не используется; ничего не записано."));
        break;
    case RestoreOutcome::NotRecognisedAfter:
        m_prompts.Warn(&dialog, QStringLiteral("После этого возврата прошивка не была бы распознана как %1 (изменились "
                                               "бы байты по смещению %2), и открыть её программой было бы нельзя. "
                                               "Ничего не записано.")
                                    .arg(Ui(m_session.Identity().Version), OffsetText(result.IdentificationOffset)));
        break;
    case RestoreOutcome::IdentificationKept:  // answered No
    case RestoreOutcome::NoSuchRecord:
        m_prompts.Warn(&dialog, QStringLiteral("Этой записи в истории больше нет; ничего не записано."));
        break;
    case RestoreOutcome::ChangedOutside:  // answered No
    case RestoreOutcome::Done: break;
    }
    // Reached by refused restores as well as completed ones. The history is read again because a
    // completed restore is itself recorded, so the view read earlier would lack its newest entry.
    RefreshStates();
    dialog.Show(m_session.ReadHistory());
}

}  // namespace tessolan
