/*
 * Runs two writing actions and shows what came of them. Both stop early while a build runs or when
 * the file-name field differs from the loaded firmware's path; otherwise the write goes through
 * the session and its ActionResult goes to ShowResult. Apply then refreshes the tree and pages,
 * while WriteOptions does so only when the firmware was changed from outside.
 */
#include "write_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "action_status.h"
#include "filename_edit.h"
#include "filter_controller.h"
#include "finally.h"
#include "group_page.h"
#include "main_window.h"
#include "options_page.h"
#include "prompt_questions.h"
#include "session/views.h"
#include "tree_filter.h"
#include "ui_text.h"

namespace tessolan {

bool WriteController::FieldNamesLoadedFirmware() {
    // The texts are compared exactly, so another spelling of the same path also counts as changed.
    if (m_ui.Edit1->text() == m_ui.FirmwarePath) {
        return true;
    }
    m_ui.Prompts.Warn(&m_ui.Window, QStringLiteral("Путь в поле «Прошивка» изменён. Выберите файл кнопкой обзора, "
                                                   "чтобы загрузить его патчи."));
    return false;
}

void WriteController::Apply() {
    // The catalogue being built is not the one to apply; the build holds the firmware besides.
    if (m_ui.Window.BuildRunning()) {
        return;
    }
    if (!FieldNamesLoadedFirmware()) {
        m_ui.Button2->setEnabled(false);  // nothing can be applied until the file is chosen again
        return;
    }
    // A refusal here comes before anything is written and leaves the button as it was, so Apply
    // can be pressed again.
    if (!m_filter.ConfirmHiddenMarks()) {
        return;
    }
    PromptQuestions questions(m_ui.Prompts, &m_ui.Window);
    {
        // Disabled after every Apply, also when the refresh fails.
        const Finally disable([this] { m_ui.Button2->setEnabled(false); });
        // The result is shown inside the block, so the button is disabled once ShowResult has
        // returned and before the refresh below starts.
        ShowResult(m_ui.Session.Apply(questions));
    }
    RefreshStates();
}

void WriteController::WriteOptions() {
    if (m_ui.Window.BuildRunning() || !FieldNamesLoadedFirmware()) {
        return;
    }
    const ActionResult result = m_ui.Options->WriteOptions(m_ui.Session);
    ShowResult(result);
    if (result.ChangedOutside) {
        RefreshStates();
    }
}

// One result can bring several boxes, in this order: recovery, history, each failed patch, outside
// change. The status line is set last, so until the boxes have been given it still shows the
// previous text.
void WriteController::ShowResult(const ActionResult& result) {
    QWidget* window = &m_ui.Window;
    if (result.Recovery.WorthTelling()) {
        m_ui.Prompts.Warn(window, FailureText(RecoveryText(result.Recovery)));
    }
    if (!result.HistoryKept.empty()) {
        m_ui.Prompts.Warn(window, FailureText(result.HistoryKept));
    }
    for (const PatchApplyResult& patch : result.Patches) {
        if (patch.Outcome == ApplyOutcome::Failed) {
            m_ui.Prompts.Error(window, FailedWriteText(patch, m_ui.Patches));
        }
    }
    if (result.ChangedOutside) {
        m_ui.Prompts.Warn(window, QStringLiteral("Прошивка изменена другой программой после того, как была "
                                                 "прочитана. Состояние патчей обновлено; ничего не записано."));
    }
    const ActionStatus status = StatusOf(result, m_ui.Patches);
    m_ui.Status->setText(status.Line);
    // The tooltip repeats the line and adds the details beneath it when there are any.
    m_ui.Status->setToolTip(status.Details.isEmpty() ? status.Line : status.Line + QLatin1Char('\n') + status.Details);
}

void WriteController::RefreshStates() {
    // Filtering comes first, so the current item read below is the one it leaves.
    if (m_ui.Filter->Active()) {
        m_filter.FilterNodes();
    }
    if (QTreeWidgetItem* node = m_ui.Tree->currentItem()) {
        // The user goes on where they were: the same row, scroll position and page.
        const GroupPage::ListView view = m_ui.Groups->SavedView();
        // The view and the page have to be taken before TreeChange; afterwards they would describe
        // what that call has set.
        const int page = m_ui.PageControl1->currentIndex();
        m_ui.Window.TreeChange(node);
        m_ui.Groups->RestoreView(view);
        // The earlier page may not be shown for the node's new state; the page left by TreeChange
        // then stays.
        if (m_ui.PageControl1->isTabVisible(page)) {
            m_ui.PageControl1->setCurrentIndex(page);
        }
    }
}

}  // namespace tessolan
