// The window's history: the records listed newest first, and an earlier state brought back after
// asking, through the session's Restore; the tree shows the states it leaves.
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "session/firmware_session.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

// Installs patch A (0x100..0x101) through a session of its own, so the firmware has one record.
void InstallA(AppFolder& app) {
    // The session is a local that is released and then destroyed before this helper returns, so
    // the window a test builds later finds the finished files and no session of the helper still
    // in use.
    FirmwareSession session(SessionFolders::In(app.Dir()), FileHold::Throughout);
    session.Select(app.Dir() / kFirmware.toStdString());
    session.Load();
    // Index 0 is the first patch of the collection, the one whose Installed flag the first test
    // reads through the window afterwards.
    session.InvertMark(0);
    // Both questions get a yes, so a question asked during Apply cannot stop the installation
    // halfway through the setup.
    struct Yes : ApplyQuestions {
        bool AskContinueInstall(const std::string&) override { return true; }
        bool AskOverwriteIdentification(const std::string&) override { return true; }
    } yes;
    session.Apply(yes);
    session.Release();
}

// Reads column 0 of the top-level rows from top to bottom, so the result keeps the displayed order
// and an empty list gives an empty result. The list must not be null.
QStringList Numbers(const QTreeWidget* list) {
    QStringList numbers;
    for (int i = 0; i < list->topLevelItemCount(); ++i) numbers << list->topLevelItem(i)->text(0);
    return numbers;
}

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void aStateComesBackOnlyAfterYes();
    void aHistoryNotBelievedIsPutAsideAndTold();
};

void HistoryWindowTest::aStateComesBackOnlyAfterYes() {
    AppFolder app;
    WriteThreePatchCollection(app, StartOn::Nothing);
    const QByteArray original = app.ReadBytes(kFirmware);
    InstallA(app);
    const QByteArray installed = app.ReadBytes(kFirmware);
    // Guards the rest of the test: if the installation changed nothing, the later comparisons with
    // the two states could not tell them apart.
    QVERIFY(installed != original);

    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    auto* button = form.findChild<QPushButton*>(QStringLiteral("HistoryButton"));
    // With no firmware chosen there is no history to show, so the button must start disabled. It
    // becomes enabled once the catalogue has been read.
    QVERIFY(button != nullptr && !button->isEnabled());
    form.Edit1AfterDialog(app.Path(kFirmware));
    QVERIFY(WaitForCatalogue(form));
    QVERIFY(button->isEnabled());
    QVERIFY(form.PatchRecs().PatchRecs[0].Installed);

    QStringList before;
    QStringList after;
    // This runs while the dialog is open, inside the mouseClick on the history button below, and
    // captures locals by reference. A failed QVERIFY or QCOMPARE in here leaves just the lambda;
    // the test function goes on, though the failure is recorded.
    prompts.OnDialog = [&](QDialog& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("HistoryList"));
        auto* restore = dialog.findChild<QPushButton*>(QStringLiteral("RestoreButton"));
        QVERIFY(list != nullptr && restore != nullptr);
        before = Numbers(list);
        QVERIFY(!restore->isEnabled());
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));  // the state before the first
        // The answer is set afresh before each click. The No must leave the file byte for byte as
        // installed before the Yes is tried on the same row.
        prompts.Answers = {false};
        QTest::mouseClick(restore, Qt::LeftButton);
        QCOMPARE(app.ReadBytes(kFirmware), installed);
        prompts.Answers = {true};
        QTest::mouseClick(restore, Qt::LeftButton);
        after = Numbers(list);
    };
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(prompts.Dialogs, QStringList{QStringLiteral("История")});
    // One installation gives two rows: record 1 and, below it, number 0 for the state before it.
    QCOMPARE(before, (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    QCOMPARE(prompts.Questions.size(), 2);
    QVERIFY2(prompts.Questions.front().contains(QStringLiteral("исходное состояние")),
             qPrintable(prompts.Questions.front()));
    QCOMPARE(app.ReadBytes(kFirmware), original);
    // Going back adds to the history instead of cutting it: after state 0 is restored, record 1 is
    // still listed and the restore itself is record 2.
    QCOMPARE(after, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
    QVERIFY(!form.PatchRecs().PatchRecs[0].Installed);  // the states were read again
    QVERIFY2(prompts.Warnings.isEmpty() && prompts.Errors.isEmpty(),
             qPrintable((prompts.Warnings + prompts.Errors).join(QLatin1Char('\n'))));
}

// A history others may write is never used: renamed aside, and the window says so before the list.
void HistoryWindowTest::aHistoryNotBelievedIsPutAsideAndTold() {
#ifdef Q_OS_WIN
    // QSKIP returns from the function, so on Windows nothing below it runs.
    QSKIP("permissions of others are not checked on Windows");
#endif
    AppFolder app;
    WriteThreePatchCollection(app, StartOn::Nothing);
    InstallA(app);
    const QString history = app.Path(kFirmware + QStringLiteral("-history"));
    // setPermissions replaces the whole set of permissions, so the owner's rights have to be named
    // again beside those given to others.
    QVERIFY(
        QFile::setPermissions(history, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.Edit1AfterDialog(app.Path(kFirmware));
    QVERIFY(WaitForCatalogue(form));
    QStringList rows;
    prompts.OnDialog = [&](QDialog& dialog) {
        rows = Numbers(dialog.findChild<QTreeWidget*>(QStringLiteral("HistoryList")));
    };
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("HistoryButton")), Qt::LeftButton);
    QCOMPARE(prompts.Warnings.size(), 1);
    QVERIFY2(prompts.Warnings.front().contains(QStringLiteral("его могут изменять другие пользователи")),
             qPrintable(prompts.Warnings.front()));
    QVERIFY(QFile::exists(history + QStringLiteral(".kept")));
    // InstallA left one record, so an empty list shows that the old history was not read.
    QVERIFY(rows.isEmpty());
}

QTEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
