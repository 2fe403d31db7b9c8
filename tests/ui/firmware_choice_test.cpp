// Choosing a firmware: the browse button and its dialog, dropped files, files that cannot be used and
// why, an interrupted change undone, and the catalogue build that runs behind the shown window.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <fstream>
#include <memory>

#include "firmware/firmware_file.h"
#include "firmware/journal.h"
#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

// Compared word for word with the recorded warning, so a change to the window's text has to be
// made here too.
const QString kUnsupported = QStringLiteral("Данная версия прошивки не поддерживается.");

}  // namespace

// Every test makes its own folder, prompts and window, so no state passes between them. A firmware
// is chosen through the browse button with a hook in place of the dialog, by a drop, from the
// settings file or by calling the handler. The catalogue build then runs on its own, so a test
// waits for it before checking the tree, the labels and the recorded prompts.
class FirmwareChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void cancellingTheBrowseDialogRebuildsTheSameFile();
    void choosingAnUnsupportedFileWarnsAndEmptiesTheTree();
    // QtTest pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row it adds.
    void droppingOneFileRunsTheSelection_data();
    void droppingOneFileRunsTheSelection();
    void droppingTwoFilesIsRefused();
    void failingDefinitionShowsTheErrorAndThePagesAgain();
    void aFirmwareThatCannotBeOpenedSaysWhy();
    void anInterruptedChangeIsUndoneWhenTheFirmwareIsChosen_data();
    void anInterruptedChangeIsUndoneWhenTheFirmwareIsChosen();
    void theCatalogueIsBuiltWhileTheWindowShows();
    void anotherSelectionCancelsTheRunningBuild();
};

// Cancelling the dialog still runs the selection again on the current file, which is how a user
// picks up patches added to the folder meanwhile.
void FirmwareChoiceTest::cancellingTheBrowseDialogRebuildsTheSameFile() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    // The window is declared after the folder and the prompts it uses, so it is destroyed before
    // them.
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    // The folder holds no patches yet, so the root stands alone. The single child found at the end
    // can then come only from the second build.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    // A mark on the shown item goes with it only if the tree is built again (comparing item
    // addresses is no proof: the new item may get the freed one's), and a patch added on disk
    // shows only if the catalogue is read again.
    constexpr int kMarkRole = Qt::UserRole + 1000;
    tree->topLevelItem(0)->setData(0, kMarkRole, true);
    // The patch names the test firmware's version, so it belongs in this catalogue. Its list of
    // changes is empty, as only its group node is looked for.
    app.WriteCp1251(QStringLiteral("Patches/new.smp"),
                    QStringLiteral("<info title=\"Новый\" id=\"new\" group=\"Группа\" version=\"1\">\r\n"
                                   "<patchdata firmware=\"%1\">\r\n<changes>\r\n</changes>\r\n</patchdata>\r\n")
                        .arg(QString::fromLatin1(kTestVersion)));
    int dialogs = 0;
    // The hook takes the dialog's place: it receives the path now in the field and returns the
    // chosen one, or nullopt for Cancel.
    form.FileNameEdit()->SetDialogHook([&](const QString& current) -> std::optional<QString> {
        ++dialogs;
        // A failing QCOMPARE leaves its function with a plain return, which a lambda returning an
        // optional does not allow. The inner lambda returns nothing, so the macro fits there.
        [&] { QCOMPARE(current, app.Path(kFirmware)); }();
        return std::nullopt;
    });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(dialogs, 1);
    QCOMPARE(tree->topLevelItemCount(), 1);
    // The mark is gone, so this is a newly built item, and the child checked below shows that the
    // patches were read again too.
    QVERIFY(!tree->topLevelItem(0)->data(0, kMarkRole).isValid());
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("TEST-FW-1"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Группа"));
    QVERIFY(prompts.Warnings.isEmpty());
}

void FirmwareChoiceTest::choosingAnUnsupportedFileWarnsAndEmptiesTheTree() {
    AppFolder app;
    app.WriteStandardFirmware();
    // 64 letters x hold no version text that a definition could recognise.
    app.WriteBytes(QStringLiteral("other.cla"), QByteArray(64, 'x'));
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    form.FileNameEdit()->SetDialogHook(
        [&](const QString&) { return std::optional<QString>(app.Path(QStringLiteral("other.cla"))); });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(prompts.Warnings, QStringList{kUnsupported});
    // The chosen path stays in the field and in the window although the file is refused. Only the
    // version label, the tree and the patch records are emptied.
    QCOMPARE(form.FileNameEdit()->text(), app.Path(QStringLiteral("other.cla")));
    QCOMPARE(form.FirmwarePath(), app.Path(QStringLiteral("other.cla")));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QString());
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QVERIFY(form.PatchRecs().PatchRecs.empty());
    QVERIFY(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->isVisible());
}

void FirmwareChoiceTest::droppingOneFileRunsTheSelection_data() {
    QTest::addColumn<bool>("onTheField");
    QTest::newRow("on the window") << false;
    // The field's own edit takes drops, so a file dropped there must not end up as typed text.
    QTest::newRow("on the field, with the URL as text too") << true;
}

void FirmwareChoiceTest::droppingOneFileRunsTheSelection() {
    QFETCH(bool, onTheField);
    AppFolder app;
    app.WriteStandardFirmware();
    // The settings name no last firmware, so the window starts with nothing chosen and the drop
    // makes the first real selection.
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    // Warnings given while the window started are dropped, so the check at the end speaks of the
    // drop alone.
    prompts.Warnings.clear();
    // The cast gives both branches of the conditional one pointer type, since neither the line
    // edit nor the window converts to the other.
    QWidget* target = onTheField ? static_cast<QWidget*>(form.FileNameEdit()->LineEdit()) : &form;
    const QUrl url = QUrl::fromLocalFile(app.Path(kFirmware));
    QMimeData mime;
    mime.setUrls({url});
    if (onTheField) {
        mime.setText(url.toString());  // as file managers add
    }
    // The events keep only a pointer to the mime data, so it has to outlive both of them.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // In a real drag, a widget that does not accept the enter event gets no drop. sendEvent would
    // deliver the drop regardless, so the acceptance is checked here.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(WaitForCatalogue(form));
    // The system's own form of the path: backslashes on Windows.
    QCOMPARE(form.FileNameEdit()->text(), QDir::toNativeSeparators(app.Path(kFirmware)));
    QCOMPARE(form.FirmwarePath(), QDir::toNativeSeparators(app.Path(kFirmware)));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-1"));
    QVERIFY(prompts.Warnings.isEmpty());
}

void FirmwareChoiceTest::droppingTwoFilesIsRefused() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(app.Path(QStringLiteral("a.cla"))),
                  QUrl::fromLocalFile(app.Path(QStringLiteral("b.cla")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Starts out refused, so the event could be accepted afterwards only if the window had
    // accepted it itself.
    enter.setAccepted(false);
    // The event goes straight to the window, which therefore need not be shown.
    QCoreApplication::sendEvent(&form, &enter);
    QVERIFY(!enter.isAccepted());
}

void FirmwareChoiceTest::failingDefinitionShowsTheErrorAndThePagesAgain() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    // A folder bearing a definition's extension is found by name but cannot be read as a file. It
    // is made after the first build, so the window itself starts normally.
    QVERIFY(QDir(app.Path(QStringLiteral("FW"))).mkdir(QStringLiteral("broken.rxt")));  // cannot be loaded
    // Cancel is enough to bring on the failure, because it rebuilds the catalogue for the same
    // file and reads the definitions again.
    form.FileNameEdit()->SetDialogHook([](const QString&) { return std::optional<QString>(); });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    // A definition that fails to load is reported as an error, once, and not as an unsupported
    // firmware. The tree is left empty but visible, along with the pages, so another file can be
    // chosen.
    QCOMPARE(prompts.Errors.size(), 1);
    QVERIFY(prompts.Warnings.isEmpty());
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QVERIFY(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->isVisible());
    QVERIFY(form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->isVisible());
}

// Held by another program, or marked read-only: the failure's own text, not the unsupported warning.
void FirmwareChoiceTest::aFirmwareThatCannotBeOpenedSaysWhy() {
    AppFolder app;
    app.WriteStandardFirmware();
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    prompts.Warnings.clear();
    {
        // Holds the firmware open until the end of the block, so that the window's own attempt to
        // open it fails.
        FirmwareFile holder = FirmwareFile::Open(app.Dir() / "phone.cla");
        form.FileNameEdit()->SetDialogHook([&](const QString&) { return std::optional<QString>(app.Path(kFirmware)); });
        QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
        // The wait belongs inside the block: the holder must still have the file when the
        // selection tries to open it.
        QVERIFY(WaitForCatalogue(form));
    }
    QCOMPARE(prompts.Errors, QStringList{QStringLiteral("I/O error 32")});
    QVERIFY(prompts.Warnings.isEmpty());
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QVERIFY(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->isVisible());

    // Replaces all the permission bits, leaving the owner read access only. The holder is gone by
    // now, so this failure has a cause of its own.
    std::filesystem::permissions(app.Dir() / "phone.cla", std::filesystem::perms::owner_read);
#ifdef _WIN32
    // Windows refuses every account; Wine run as root does not, which no Windows user meets.
    if (std::fstream(app.Dir() / "phone.cla", std::ios::in | std::ios::out)) {
        // Ends the test here and reports it as skipped, though the checks on the held file have
        // already run.
        QSKIP("this account may write into read-only files (Wine as root)");
    }
#endif
    // The hook set in the block above is still in place, so this click chooses the same file
    // again.
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    // The prompts keep adding to one list, so the first failure's text is still in front of the
    // second's.
    QCOMPARE(prompts.Errors, (QStringList{QStringLiteral("I/O error 32"), QStringLiteral("File access denied")}));
    QVERIFY(prompts.Warnings.isEmpty());
}

// The rows differ in the constructor used, so the undo is checked on both ways of starting the
// window with a firmware named in the settings.
void FirmwareChoiceTest::anInterruptedChangeIsUndoneWhenTheFirmwareIsChosen_data() {
    QTest::addColumn<bool>("atProgramStart");
    QTest::newRow("chosen when shown") << false;
    QTest::newRow("chosen before the controls are made") << true;
}

// A journal left by a killed run: the selection puts the old bytes back, says so, and goes on.
void FirmwareChoiceTest::anInterruptedChangeIsUndoneWhenTheFirmwareIsChosen() {
    QFETCH(bool, atProgramStart);
    AppFolder app;
    app.WriteStandardFirmware();
    const QByteArray original = app.ReadBytes(kFirmware);
    Journal journal;
    journal.FirmwareSize = static_cast<uint64_t>(original.size());
    // One range: its offset, the two old bytes and the two new ones. The old bytes are what the
    // undo writes back.
    journal.Ranges.push_back({0x100, original.mid(0x100, 2).toStdString(), "\xAA\xBB"});
    QByteArray torn = original;
    // Only the first of the two new bytes is in place, as if the run had died between them: 0x100
    // holds AA and 0x101 still holds its old value.
    torn[0x100] = '\xAA';
    app.WriteBytes(kFirmware, torn);
    // Taken after the torn bytes are written, so that the journal identifies the file as it now
    // stands. The temporary closes the file at the end of the statement, and the window can open
    // it later.
    journal.Firmware = FirmwareFile::Open(app.Path(kFirmware).toStdString()).Identity();
    // The journal lies beside the firmware, under the same name with -journal added.
    app.WriteBytes(QStringLiteral("phone.cla-journal"), QByteArray::fromStdString(SerializeJournal(journal)));
    app.WriteIniWithLastBin(kFirmware);

    RecordingPrompts prompts;
    // The constructor is chosen at run time, so the window is made on the heap and both branches
    // give the same pointer type.
    auto window = atProgramStart ? std::make_unique<TForm1>(app.Dir(), prompts, WindowStart{})
                                 : std::make_unique<TForm1>(app.Dir(), prompts);
    TForm1& form = *window;
    QVERIFY(ShowAndWait(form));
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(prompts.Warnings, QStringList{QStringLiteral("Последнее изменение этой прошивки было прервано и отменено: "
                                                          "прошивка возвращена в прежнее состояние.")});
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 1);
    // The whole file is compared, so the undo must restore the torn byte and change nothing else.
    QCOMPARE(app.ReadBytes(kFirmware), original);
    // With the journal gone, the next selection has nothing to undo and gives no second warning.
    QVERIFY(!QFile::exists(app.Path(QStringLiteral("phone.cla-journal"))));
    QCOMPARE(form.FirmwareVersion(), std::string(kTestVersion));
}

// The build runs behind the shown window: a busy cursor and the strip while it runs, the tree after.
void FirmwareChoiceTest::theCatalogueIsBuiltWhileTheWindowShows() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteCp1251(QStringLiteral("Patches/one.smp"),
                    SimplePatch(QStringLiteral("Один"), QStringLiteral("one"), QStringLiteral("Меню"), 0x100));
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    // Shown without waiting, because a wait would run the event loop and could let the build
    // finish before the checks below.
    form.show();
    // The end of the build is handed over by the event loop, so it is still running here.
    QVERIFY(form.BuildRunning());
    auto* strip = form.findChild<QWidget*>(QStringLiteral("LoadStatus"));
    QVERIFY(strip != nullptr);
    QVERIFY(strip->isVisible());
    QCOMPARE(form.cursor().shape(), Qt::BusyCursor);
    // The strip lies over the window's bottom edge; showing it moves no control.
    form.layout()->activate();
    QCOMPARE(strip->geometry().bottom(), form.rect().bottom());
    auto* close = form.findChild<QWidget*>(QStringLiteral("Button1"));
    // The button's place and the window's least size are noted while the strip is up and compared
    // once it is hidden.
    const QRect closeWhileLoading = close->geometry();
    const QSize leastWhileLoading = form.layout()->totalMinimumSize();
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // The tree stays empty while the build runs and is filled only when it ends.
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(WaitForCatalogue(form));
    QVERIFY(prompts.Errors.isEmpty());
    QVERIFY(!strip->isVisible());
    form.layout()->activate();
    QCOMPARE(close->geometry(), closeWhileLoading);
    QCOMPARE(form.layout()->totalMinimumSize(), leastWhileLoading);  // it never asked for more room
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("TEST-FW-1"));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(tree->isVisible());
}

// The second file chosen while the first one's build runs is the one whose tree is shown.
void FirmwareChoiceTest::anotherSelectionCancelsTheRunningBuild() {
    AppFolder app;
    app.WriteStandardFirmware();
    QByteArray second = app.ReadBytes(kFirmware);
    // Both version texts are 9 bytes long, so the replacement covers 0x10 to 0x18 and shifts
    // nothing after it.
    second.replace(0x10, 9, "TEST-FW-2");
    app.WriteBytes(QStringLiteral("second.cla"), second);
    // The definition's offset is hexadecimal without a prefix: 10 means 0x10, where the new
    // version text was just written.
    app.WriteCp1251(
        QStringLiteral("FW/second.rxt"),
        QStringLiteral("<firmware name=\"Second\">\r\n<ident id=\"TEST-FW-2\" idofs=\"10\" size=\"9\"/>\r\n"));
    app.WriteCp1251(QStringLiteral("Patches/one.smp"),
                    SimplePatch(QStringLiteral("Один"), QStringLiteral("one"), QStringLiteral("Меню"), 0x100));
    // Each patch is made for one firmware only, so the patch shown at the end tells which build
    // the tree came from.
    app.WriteCp1251(QStringLiteral("Patches/two.smp"),
                    SimplePatch(QStringLiteral("Два"), QStringLiteral("two"), QStringLiteral("Меню"), 0x200)
                        .replace(QStringLiteral("TEST-FW-1"), QStringLiteral("TEST-FW-2")));
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.show();
    // Lets the window's start finish first, so that BuildRunning() below speaks of the chosen
    // files.
    QVERIFY(WaitForCatalogue(form));
    form.Edit1AfterDialog(app.Path(kFirmware));
    QVERIFY(form.BuildRunning());
    // Called with no event loop run in between, so the first build cannot have handed over its
    // result when the second file is chosen.
    form.Edit1AfterDialog(app.Path(QStringLiteral("second.cla")));
    QVERIFY(form.BuildRunning());
    QVERIFY(WaitForCatalogue(form));
    // Nothing of the first build may arrive late.
    QTest::qWait(50);
    // Dropping the first build is an ordinary event for the user and brings up neither an error
    // nor a warning.
    QVERIFY(prompts.Errors.isEmpty());
    QVERIFY(prompts.Warnings.isEmpty());
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("TEST-FW-2"));
    // One group with one patch: the second build's result stands alone, with nothing of the first
    // merged into it.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Меню"));
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("Два"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-2"));
    QVERIFY(!form.findChild<QWidget*>(QStringLiteral("LoadStatus"))->isVisible());
}

QTEST_MAIN(FirmwareChoiceTest)
#include "firmware_choice_test.moc"
