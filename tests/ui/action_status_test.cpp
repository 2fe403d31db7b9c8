// The status line and its tooltip after each kind of action, worded from the typed result alone.
#include <QTest>

#include "ui/action_status.h"
#include "ui/ui_text.h"

using namespace tessolan;

// Qt Test runs each private slot as a test. Because Q_OBJECT stands in a .cpp file, the generated
// .moc file has to be included at the end.
class ActionStatusTest : public QObject {
    Q_OBJECT
private slots:
    void eachOutcomeIsCountedAndEachMissIsExplained();
};

void ActionStatusTest::eachOutcomeIsCountedAndEachMissIsExplained() {
    Catalogue catalogue;
    // Gives the indexes 0, 1 and 2 the titles A, B and C, so the title in an expected text tells
    // which PatchIndex was looked up.
    for (const char* title : {"A", "B", "C"}) catalogue.PatchRecs.emplace_back().Title = title;
    // Leaves Outcome at its default, which the cases below count as a patch that was written.
    const auto written = [](int32_t index, PatchChange what) {
        return PatchApplyResult{.PatchIndex = index, .What = what};
    };
    PatchApplyResult skippedForConflict{
        .PatchIndex = 1, .Outcome = ApplyOutcome::Skipped, .Skip = SkipReason::Conflict};
    // With is the index of the other patch, here "A"; WithInstalled chooses between the wordings
    // for an installed and a marked patch.
    skippedForConflict.Conflict = {.With = 0, .WithInstalled = true};
    // Copied so that the two conflict cases differ in this one flag.
    PatchApplyResult skippedForMarked = skippedForConflict;
    skippedForMarked.Conflict.WithInstalled = false;
    PatchApplyResult failed{.PatchIndex = 2, .Outcome = ApplyOutcome::Failed};
    failed.Failure = "Disk full";
    struct Case {
        const char* name;
        std::vector<PatchApplyResult> patches;
        QString line;
        QString details;
    };
    // Line carries the counts and Details the reason for a miss, so cases without a skipped or
    // failed patch expect empty details. An unchanged patch is worded in two ways: alone it gives
    // a full sentence, but beside a written patch it becomes one more count, as in "Установлено:
    // 1, без изменений: 1."
    const Case cases[] = {
        {"nothing", {}, QStringLiteral("Ничего не записано."), {}},
        {"installed and removed",
         {written(0, PatchChange::Install), written(1, PatchChange::Remove)},
         QStringLiteral("Установлено: 1, удалено: 1."),
         {}},
        {"options written", {written(0, PatchChange::Options)}, QStringLiteral("Опции записаны: 1."), {}},
        {"already as wanted",
         {{.PatchIndex = 0, .Outcome = ApplyOutcome::Unchanged}},
         QStringLiteral("Ничего не записано: всё уже в нужном состоянии."),
         {}},
        {"one written, one already",
         {written(0, PatchChange::Install), {.PatchIndex = 1, .Outcome = ApplyOutcome::Unchanged}},
         QStringLiteral("Установлено: 1, без изменений: 1."),
         {}},
        {"skipped: undo data",
         {{.PatchIndex = 0, .Outcome = ApplyOutcome::Skipped, .Skip = SkipReason::UndoData}},
         QStringLiteral("Пропущено: 1."),
         QStringLiteral("«A» пропущен: данные отмены не совпадают с прошивкой")},
        {"skipped: identification",
         {{.PatchIndex = 0, .Outcome = ApplyOutcome::Skipped, .Skip = SkipReason::IdentificationBytes}},
         QStringLiteral("Пропущено: 1."),
         QStringLiteral("«A» пропущен: изменил бы байты, по которым узнаётся прошивка")},
        {"skipped: conflict with an installed patch",
         {skippedForConflict},
         QStringLiteral("Пропущено: 1."),
         QStringLiteral("«B» пропущен: конфликтует с установленным патчем «A»")},
        {"skipped: conflict with a marked patch",
         {skippedForMarked},
         QStringLiteral("Пропущено: 1."),
         QStringLiteral("«B» пропущен: конфликтует с отмеченным патчем «A»")},
        {"failed", {failed}, QStringLiteral("Не записано: 1."), QStringLiteral("«C» не записан: Disk full")},
    };
    for (const Case& c : cases) {
        ActionResult result;
        result.Patches = c.patches;
        const ActionStatus status = StatusOf(result, catalogue);
        // QVERIFY2 is used for its message, which gives the case name and the actual text. A
        // failed check returns from the function, so the cases after it do not run.
        QVERIFY2(status.Line == c.line, qPrintable(QStringLiteral("%1: %2").arg(c.name, status.Line)));
        QVERIFY2(status.Details == c.details, qPrintable(QStringLiteral("%1: %2").arg(c.name, status.Details)));
    }
    // The same failed result also yields a longer message, with straight quotes and a CR LF before
    // the reason, unlike the one-line wording in Details.
    QCOMPARE(FailedWriteText(failed, catalogue),
             QStringLiteral("Возникла проблема при попытке применить/отменить патч \"C\"!\r\nDisk full"));
    ActionResult outside;
    outside.ChangedOutside = true;
    // There are no patch results here either, yet ChangedOutside replaces the plain "Ничего не
    // записано." with the reason.
    QCOMPARE(StatusOf(outside, catalogue).Line,
             QStringLiteral("Ничего не записано: прошивка изменена другой программой."));
}

QTEST_MAIN(ActionStatusTest)
#include "action_status_test.moc"
