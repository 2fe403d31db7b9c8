/*
 * Runs the history dialog and carries out the restore chosen in it. Open refuses to start during a
 * build or without a recognised firmware that the file field still names, then fills the dialog
 * and runs it. Each RestoreClicked leads to Restore, which asks, lets the session write, reports
 * the outcome, and refreshes both the window and the dialog from the session. The dialog stays
 * open meanwhile, so several restores can follow one another.
 */
#include "history_controller.h"

#include <QString>

#include "history_dialog.h"
#include "main_window.h"
#include "prompt_questions.h"
#include "ui_text.h"
#include "user_prompts.h"
#include "write_controller.h"

namespace tessolan {

namespace {

// Zero stands for the state before the first record, so it gets wording of its own instead of a
// record number.
QString RestoreQuestion(uint64_t to) {
    const QString state = to == 0 ? QStringLiteral("в исходное состояние, каким она была до первой записи истории")
                                  : QStringLiteral("в состояние после записи %1 истории").arg(to);
    return QStringLiteral("Вернуть прошивку %1? Всё, что записано после неё, будет отменено. Возврат тоже "
                          "запишется в историю, и его можно будет отменить так же.")
        .arg(state);
}

// Upper case is applied to the digits alone, which keeps the prefix small: 48879 gives 0xBEEF.
QString OffsetText(int64_t offset) {
    return QStringLiteral("0x") + QString::number(offset, 16).toUpper();
}

}  // namespace

void HistoryController::Open() {
    if (m_ui.Window.BuildRunning() || !m_ui.Session.Recognised() || !m_writes.FieldNamesLoadedFirmware()) {
        return;
    }
    HistoryDialog dialog(&m_ui.Window);
    const HistoryView view = m_ui.Session.ReadHistory();
    if (view.Read.WorthTelling()) {
        m_ui.Prompts.Warn(&m_ui.Window, Ui(HistoryKeptText(view.Read)));
    }
    dialog.Show(view);
    // Connected before RunDialog, which returns only when the dialog is closed. Capturing the
    // local dialog by reference holds because the connection ends when the dialog, its sender, is
    // destroyed. Guard wraps the whole restore, as it is called from the event loop.
    QObject::connect(&dialog, &HistoryDialog::RestoreClicked, &m_ui.Window,
                     [this, &dialog](uint64_t to) { m_ui.Window.Guard([&] { Restore(dialog, to); }); });
    m_ui.Prompts.RunDialog(dialog);
}

void HistoryController::Restore(HistoryDialog& dialog, uint64_t to) {
    if (!m_ui.Prompts.AskYesNo(&dialog, RestoreQuestion(to))) {
        return;
    }
    PromptQuestions questions(m_ui.Prompts, &dialog);
    RestoreResult result = m_ui.Session.Restore(to, false, false, questions);
    // The offset is read only after the outcome is known to be ChangedOutside; that outcome must
    // therefore come with a Disagreement.
    if (result.Outcome == RestoreOutcome::ChangedOutside &&
        m_ui.Prompts.AskYesNo(&dialog,
                              QStringLiteral("Прошивка изменена другой программой: по смещению %1 в ней уже не "
                                             "то, что записано в истории. Всё равно вернуть это состояние, "
                                             "записав поверх?")
                                  .arg(OffsetText(*result.Disagreement)))) {
        // The second try differs only in the argument that allows writing over foreign changes.
        // Its result replaces the first one, so the messages below speak of the last attempt.
        result = m_ui.Session.Restore(to, true, false, questions);
    }
    if (result.Recovery.WorthTelling()) {
        m_ui.Prompts.Warn(&dialog, Ui(RecoveryText(result.Recovery)));
    }
    if (!result.HistoryKept.empty()) {
        m_ui.Prompts.Warn(&dialog, Ui(result.HistoryKept));
    }
    switch (result.Outcome) {
    case RestoreOutcome::NothingToDo:
        m_ui.Prompts.Warn(&dialog, QStringLiteral("Прошивка уже в этом состоянии; ничего не записано."));
        break;
    case RestoreOutcome::NoHistory:
        m_ui.Prompts.Warn(
            &dialog, result.Missing == NoHistoryReason::Off
                         ? QStringLiteral("История выключена (History=0 в Tessolan.ini): возврат нельзя было бы "
                                          "отменить, поэтому ничего не записано.")
                         : QStringLiteral("Истории этой прошивки нет или она не используется; ничего не записано."));
        break;
    case RestoreOutcome::NotRecognisedAfter:
        m_ui.Prompts.Warn(&dialog,
                          QStringLiteral("После этого возврата прошивка не была бы распознана как %1 (изменились "
                                         "бы байты по смещению %2), и открыть её программой было бы нельзя. "
                                         "Ничего не записано.")
                              .arg(Ui(m_ui.Session.Identity().Version), OffsetText(result.IdentificationOffset)));
        break;
    case RestoreOutcome::IdentificationKept:  // answered No
    case RestoreOutcome::NoSuchRecord:
        m_ui.Prompts.Warn(&dialog, QStringLiteral("Этой записи в истории больше нет; ничего не записано."));
        break;
    case RestoreOutcome::ChangedOutside:  // answered No
    case RestoreOutcome::Done: break;
    }
    // Done for every outcome that gets this far, not just for a completed write, so the window and
    // the list show what the session holds now.
    m_writes.RefreshStates();
    dialog.Show(m_ui.Session.ReadHistory());
}

}  // namespace tessolan
