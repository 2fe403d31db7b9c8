// The start-up shell: the settings it reads and keeps, the first-run About rule, the splitter, and
// what closing stores.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "text/text_utils.h"
#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Starts the main window on folders with different settings files and checks what it shows, which
// prompts it raises and what it writes back. Settings are read at the start; the splitter position
// is stored during the run and the firmware field on closing, so tests of LastBin close the form
// before they read it. Most tests write Showed=1 first, since a start without it brings up the
// About dialog and stores that mark. Prompts are recorded and not displayed, which lets a test
// check that none came.
class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithoutSettings();
    void secondStartShowsNoAbout();
    void designedSplitterPositionRaisesNoReaction();
    void lastFirmwareIsLoadedAtStart();
    void aFirmwareGivenAtStartIsOpenedInsteadOfTheLastOne();
    void settingsKeptInAFolderOfTheirOwn();
    void closingStoresTheField_data();
    void closingStoresTheField();
    void storedPathEncoding_data();
    void storedPathEncoding();
};

// AppFolder is left without a settings file, so the values here are the defaults and what the
// first start itself stores.
void ShellTest::firstStartWithoutSettings() {
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QCOMPARE(form.FileNameEdit()->text(), QString());
    QCOMPARE(form.FileNameEdit()->LineEdit()->placeholderText(), QStringLiteral("Выберите файл прошивки…"));
    QCOMPARE(form.SplitterPosition(), 225);
    // The minimum width follows the splitter: 225 + 320 = 545. The same sum gives 620 for a bar at
    // 300 in a later test.
    QCOMPARE(form.minimumWidth(), 545);
    QCOMPARE(app.Setting(QStringLiteral("SplitHPos")), QStringLiteral("225"));
    QVERIFY(prompts.Warnings.isEmpty());  // no file named yet is nothing to warn about
    QCOMPARE(prompts.Dialogs, QStringList{QStringLiteral("Об авторе")});
    // Order holds this one entry, so no other kind of prompt it records came before or after the
    // dialog.
    QCOMPARE(prompts.Order, QStringList{QStringLiteral("dialog")});
    QCOMPARE(app.Setting(QStringLiteral("Showed")), QStringLiteral("1"));
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    QVERIFY(!form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->isTabVisible(kIconPage));
}

void ShellTest::secondStartShowsNoAbout() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(prompts.Dialogs.isEmpty());
}

// At 224 the window starts without reacting to the splitter, which shows in a minimum width still
// at 0; the default 225 gives 545 instead.
void ShellTest::designedSplitterPositionRaisesNoReaction() {
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nSplitHPos=224\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QCOMPARE(form.SplitterPosition(), 224);
    QCOMPARE(form.minimumWidth(), 0);
    QCOMPARE(app.Setting(QStringLiteral("SplitHPos")), QStringLiteral("224"));
    // Moving the bar by hand brings the reaction.
    auto* splitter = form.findChild<QSplitter*>(QStringLiteral("abcBiSplit1"));
    // Emits the signal directly, with position 300 and handle index 1. The bar itself stays put,
    // so what follows tests only the reaction to the signal.
    emit splitter->splitterMoved(300, 1);
    // 300 + 320, by the same rule as at the start; the new position is stored at once, without
    // closing the window.
    QCOMPARE(form.minimumWidth(), 620);
    QCOMPARE(app.Setting(QStringLiteral("SplitHPos")), QStringLiteral("300"));
}

void ShellTest::lastFirmwareIsLoadedAtStart() {
    AppFolder app;
    app.WriteStandardFirmware();
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(prompts.Warnings.isEmpty());
    QVERIFY(prompts.Errors.isEmpty());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-1"));
    QCOMPARE(form.FirmwarePath(), app.Path(kFirmware));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    // The root item is selected by the load itself; the test makes no selection.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    // isVisible is true only if every parent is shown too, so this covers the containers around
    // the tree.
    QVERIFY(tree->isVisible());
    QVERIFY(form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->isVisible());
}

void ShellTest::aFirmwareGivenAtStartIsOpenedInsteadOfTheLastOne() {
    AppFolder app;
    app.WriteStandardFirmware();
    // No file of this name is created here, so a window that went for LastBin could not end up
    // with the version checked below.
    app.WriteIniWithLastBin(QStringLiteral("gone.cla"));
    RecordingPrompts prompts;
    // Designated initialisers have to follow the order in which WindowStart declares its members.
    TForm1 form(app.Dir(), prompts, WindowStart{.SettingsDir = {}, .Firmware = app.Path(kFirmware)});
    QVERIFY(form.BuildRunning());  // begun before the window is shown
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(prompts.Warnings.isEmpty());
    QCOMPARE(form.FileNameEdit()->text(), app.Path(kFirmware));
    QCOMPARE(form.FirmwarePath(), app.Path(kFirmware));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-1"));
    form.close();
    // Closing stores the path given at the start, replacing the old LastBin entry.
    QCOMPARE(app.Setting(QStringLiteral("LastBin")), app.Path(kFirmware));
}

// Two separate folders show which one each kind of data is read from and written to.
void ShellTest::settingsKeptInAFolderOfTheirOwn() {
    AppFolder data;
    data.WriteStandardFirmware();
    AppFolder settings;
    // The full path is needed because the firmware lies in the data folder and not beside this
    // settings file.
    settings.WriteIni(QStringLiteral("[Settings]\r\nLastBin=%1\r\nShowed=1\r\n").arg(data.Path(kFirmware)));
    RecordingPrompts prompts;
    TForm1 form(data.Dir(), prompts, WindowStart{.SettingsDir = settings.Dir(), .Firmware = {}});
    QVERIFY(ShowAndWait(form, Until::Active));
    // LastBin came from the settings folder, the definition from the data folder.
    QVERIFY(prompts.Warnings.isEmpty());
    // Showed=1 stands only in the settings folder, so the absence of the dialog proves that it was
    // read from there.
    QVERIFY(prompts.Dialogs.isEmpty());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("TEST-FW-1"));
    form.close();
    QCOMPARE(settings.Setting(QStringLiteral("SplitHPos")), QStringLiteral("225"));
    // The data folder must not gain a settings file of its own, even after the splitter position
    // was stored and the window closed.
    QVERIFY(!QFileInfo::exists(data.Path(QStringLiteral("Tessolan.ini"))));
}

void ShellTest::closingStoresTheField_data() {
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("field");
    // No such file is created: the field's text is stored as it stands, whether or not it names a
    // file.
    QTest::newRow("close box, typed path") << false << QStringLiteral("/some/typed/path.cla");
    // An empty field must overwrite the earlier value "old", not leave it in place.
    QTest::newRow("button, empty field") << true << QString();
}

void ShellTest::closingStoresTheField() {
    QFETCH(bool, byButton);
    QFETCH(QString, field);
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nLastBin=old\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    form.FileNameEdit()->setText(field);
    // Both ways of closing must lead to the same storing.
    if (byButton) {
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    } else {
        form.close();
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(app.Setting(QStringLiteral("LastBin")), field);
}

// On Windows a path goes into the settings in Windows-1251, as the programs this one replaces keep
// it, unless it holds a character outside that code page; elsewhere always UTF-8.
void ShellTest::storedPathEncoding_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("fitsCp1251");
    QTest::newRow("Cyrillic") << QStringLiteral("C:\\Прошивки\\Ёж.cla") << true;
    // The Ёж part would fit Windows-1251, but the Japanese characters don't, and one such
    // character puts the entire path into UTF-8.
    QTest::newRow("outside Windows-1251") << QStringLiteral("C:\\ファイル\\Ёж.cla") << false;
}

void ShellTest::storedPathEncoding() {
    QFETCH(QString, field);
    QFETCH(bool, fitsCp1251);
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    form.FileNameEdit()->setText(field);
    // Closing writes the field to the settings, so it has to come before the file is read.
    form.close();
#ifdef _WIN32
    const bool inCp1251 = fitsCp1251;
#else
    const bool inCp1251 = false;
    Q_UNUSED(fitsCp1251);
#endif
    // The two encodings differ in their bytes: Ё is the single byte A8 in Windows-1251 and the
    // pair D0 81 in UTF-8.
    const QByteArray stored = inCp1251 ? QByteArray::fromStdString(Utf8ToCp1251(field.toStdString())) : field.toUtf8();
    // Searches the raw file, since a decoded value would hide which encoding was used. The line
    // end in the search makes the whole value match and not just its beginning. On failure the
    // file is printed in hex, as its bytes may not be readable text.
    QVERIFY2(app.ReadBytes(QStringLiteral("Tessolan.ini")).contains("LastBin=" + stored + "\r\n"),
             app.ReadBytes(QStringLiteral("Tessolan.ini")).toHex(' ').constData());
    // Either way the next start shows the same path.
    TForm1 next(app.Dir(), prompts);
    QVERIFY(ShowAndWait(next));
    // A second window on the same folder has to recognise the encoding by itself, which closes the
    // round trip.
    QCOMPARE(next.FileNameEdit()->text(), field);
}

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
