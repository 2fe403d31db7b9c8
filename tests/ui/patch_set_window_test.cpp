// The window's patch-set buttons: a saved set applied to the restored firmware gives back the same
// patches and option values; a bad set file or a No writes nothing.
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "operations/patch_set.h"
#include "ui/main_window.h"
#include "ui/set_messages.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

// Drives the window's save and apply buttons against firmware files written through AppFolder.
// RecordingPrompts gives the answers and keeps the messages, and a callback stands in for the file
// chooser, so no dialog waits for a user. Firmware is opened through Edit1AfterDialog, and
// WaitForCatalogue has to succeed before the buttons are used, because loading goes on after the
// call returns. Results are judged by the bytes on disk, the recorded prompts and the set exported
// from the window's records. The last test needs no window and calls the naming function directly.
const QString kSetFile = QStringLiteral("my-set.json");

// Exports from the records the form holds, not from the firmware file, so comparing two results
// shows whether the window's own states were updated as well.
std::string CurrentSet(const TForm1& form) {
    return PatchSetToJson(ExportPatchSet(form.PatchRecs(), form.FirmwareVersion()));
}

}  // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data.
class PatchSetWindowTest : public QObject {
    Q_OBJECT
private slots:
    void saveThenApply_data();
    void saveThenApply();
    void aSetAlreadyInPlaceAsksNothing();
    void setFileFailuresAreToldInRussian_data();
    void setFileFailuresAreToldInRussian();
    void theSuggestedNameIsOneFileBesideTheFirmware_data();
    void theSuggestedNameIsOneFileBesideTheFirmware();
};

// The rows with a bad set answer Yes, so if one got as far as writing, the firmware would change
// and the byte comparison would catch it.
void PatchSetWindowTest::saveThenApply_data() {
    QTest::addColumn<QByteArray>("setFile");  // empty: the set the window saved
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("error");  // the start of the error message, when one is expected
    const QString notASet = QStringLiteral("Файл не является набором патчей");
    QTest::newRow("saved set, Yes") << QByteArray() << true << true << QString();
    QTest::newRow("saved set, No") << QByteArray() << false << false << QString();
    // Neither the array nor the object is closed, so parsing itself fails.
    QTest::newRow("not JSON") << QByteArray("{\"patches\": [") << true << false << notASet;
    QTest::newRow("wrong shape") << QByteArray("{\"patches\": [{\"title\": \"A\"}]}") << true << false << notASet;
    // 1e400 is valid JSON syntax but lies beyond the largest double, about 1.8e308, so the file
    // must be refused although its structure is right.
    QTest::newRow("number out of range") << QByteArray("{\"patches\": [{\"id\": \"A\", \"options\": {\"x\": 1e400}}]}")
                                         << true << false << notASet;
    // This set is well formed, but its only id matches no patch of the collection, hence a
    // different message from the rows above.
    QTest::newRow("nothing installable") << QByteArray("{\"firmware\": \"X\", \"patches\": [{\"id\": \"ZZZ\"}]}")
                                         << true << false << QStringLiteral("В наборе нет патчей");
}

// Saves a set from prepared firmware, puts the original bytes back, reopens the file and applies
// the set. Each row then checks the error, the question and the resulting bytes.
void PatchSetWindowTest::saveThenApply() {
    QFETCH(QByteArray, setFile);
    QFETCH(bool, answer);
    QFETCH(bool, written);
    QFETCH(QString, error);

    AppFolder app;
    WriteThreePatchCollection(app, StartOn::Nothing);
    // Kept whole, both to restore the firmware before applying and as the expected content when
    // nothing may be written.
    const QByteArray original = app.ReadBytes(kFirmware);
    // A and C installed, the list at "Два", the check off.
    QByteArray prepared = original;
    prepared[0x100] = char(0xAA);
    prepared[0x101] = char(0xBB);
    prepared[0x300] = char(0x77);
    prepared[kListOptionOffset] = char(0x02);
    prepared[kCheckOptionOffset] = char(0x00);
    // Must come before the file is opened below, so that the window reads these patches as
    // installed.
    app.WriteBytes(kFirmware, prepared);

    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    int chooserCalls = 0;
    QString suggested;
    // Returns one path for saving and for applying, so the second click reads what the first
    // wrote. The offered name is kept only when saving; the apply call must not overwrite it.
    form.SetSetFileChooser([&](QWidget*, bool save, const QString& offered) {
        ++chooserCalls;
        if (save) suggested = offered;
        return app.Path(kSetFile);
    });
    auto* saveButton = form.findChild<QPushButton*>(QStringLiteral("SaveSetButton"));
    auto* applyButton = form.findChild<QPushButton*>(QStringLiteral("ApplySetButton"));
    // QVERIFY leaves the test function on failure, so the pointers are not used when null.
    QVERIFY(saveButton != nullptr && applyButton != nullptr);
    QVERIFY(!saveButton->isEnabled() && !applyButton->isEnabled());  // no firmware yet

    form.Edit1AfterDialog(app.Path(kFirmware));
    QVERIFY(WaitForCatalogue(form));
    QVERIFY(saveButton->isEnabled() && applyButton->isEnabled());
    // Taken before the click, to have something to hold the written file against.
    const std::string saved = CurrentSet(form);
    QTest::mouseClick(saveButton, Qt::LeftButton);
    QCOMPARE(chooserCalls, 1);
    const QString expected = QStringLiteral("phone-%1.json").arg(QString::fromLatin1(kTestVersion));
    // Comparing absolute paths checks the folder as well as the name, whatever form the suggestion
    // came in.
    QCOMPARE(QFileInfo(suggested).absoluteFilePath(), QFileInfo(app.Path(expected)).absoluteFilePath());

    QCOMPARE(app.ReadBytes(kSetFile).toStdString(), saved);
    // Replaces the saved set only after its content was checked; an empty row value leaves it for
    // applying.
    if (!setFile.isEmpty()) app.WriteBytes(kSetFile, setFile);

    app.WriteBytes(kFirmware, original);
    // Reopening makes the window read the restored bytes; otherwise its records would still show
    // the patches as installed.
    form.Edit1AfterDialog(app.Path(kFirmware));
    QVERIFY(WaitForCatalogue(form));
    prompts.Answers = {answer};
    QTest::mouseClick(applyButton, Qt::LeftButton);
    QCOMPARE(chooserCalls, 2);

    // Either both are empty or neither is, so an unexpected error fails too, and front() below has
    // an element to return.
    QVERIFY2(prompts.Errors.isEmpty() == error.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
    if (!error.isEmpty()) {
        QVERIFY2(prompts.Errors.front().startsWith(error), qPrintable(prompts.Errors.front()));
        QVERIFY(prompts.Questions.isEmpty());  // nothing to ask about
    } else {
        QCOMPARE(prompts.Questions.size(), 1);
        // A and C change; B, not in the set, is not counted.
        QVERIFY2(prompts.Questions.front().contains(QStringLiteral("набора (2)")),
                 qPrintable(prompts.Questions.front()));
    }
    QVERIFY2(prompts.Warnings.isEmpty(), qPrintable(prompts.Warnings.join(QLatin1Char('\n'))));
    // The whole file is compared, so a stray change outside the set's patches fails as well.
    QCOMPARE(app.ReadBytes(kFirmware), written ? prepared : original);
    if (written) {
        QCOMPARE(CurrentSet(form), saved);  // the window's own states show it, too
    }
}

// Applied where it is in place already: said so, nothing asked, nothing written.
void PatchSetWindowTest::aSetAlreadyInPlaceAsksNothing() {
    AppFolder app;
    WriteThreePatchCollection(app, StartOn::Nothing);
    QByteArray prepared = app.ReadBytes(kFirmware);
    prepared[0x100] = char(0xAA);
    prepared[0x101] = char(0xBB);
    app.WriteBytes(kFirmware, prepared);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    // Both buttons get the same path, so the set applied is the one just saved from this very
    // firmware.
    form.SetSetFileChooser([&](QWidget*, bool, const QString&) { return app.Path(kSetFile); });
    form.Edit1AfterDialog(app.Path(kFirmware));
    QVERIFY(WaitForCatalogue(form));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("SaveSetButton")), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ApplySetButton")), Qt::LeftButton);
    QVERIFY(prompts.Questions.isEmpty());
    // Comparing the whole list also proves that there was exactly one message.
    QCOMPARE(prompts.Warnings, QStringList{QStringLiteral("Патчи набора уже установлены с его опциями.\n"
                                                          "Прошивка не изменена.")});
    QCOMPARE(app.ReadBytes(kFirmware), prepared);
}

// The expected text has two parts: how the message starts, and which Latin text from the file it
// may repeat.
void PatchSetWindowTest::setFileFailuresAreToldInRussian_data() {
    QTest::addColumn<QByteArray>("setFile");  // empty: saved over a folder of the set's name
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("fromFile");  // what the message may quote from the file besides its name
    const QString notASet = QStringLiteral("Файл не является набором патчей");
    QTest::newRow("wrong shape") << QByteArray("{\"firmware\": \"X\", \"list\": []}") << notASet << QString();
    QTest::newRow("entry without id") << QByteArray("{\"patches\": [{\"title\": \"A\"}]}") << notASet << QString();
    // The unquoted x stops the parser on the third line, and none of its diagnosis in Latin
    // letters may reach the user.
    QTest::newRow("not JSON") << QByteArray("{\n  \"patches\": [\n    {\"id\": x}") << notASet << QString();
    QTest::newRow("no data for this firmware")
        << QByteArray("{\"patches\": [{\"id\": \"zzz.nothing\"}]}") << QStringLiteral("В наборе нет патчей")
        << QStringLiteral("zzz.nothing");
    QTest::newRow("save over a folder") << QByteArray() << QStringLiteral("Не удалось записать файл набора")
                                        << QString();
}

// Whatever is wrong with a set file, the user is told in Russian: no Latin letter but in the file's
// name and what the message quotes from the file.
void PatchSetWindowTest::setFileFailuresAreToldInRussian() {
    QFETCH(QByteArray, setFile);
    QFETCH(QString, start);
    QFETCH(QString, fromFile);
    AppFolder app;
    WriteThreePatchCollection(app, StartOn::Nothing);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.SetSetFileChooser([&](QWidget*, bool, const QString&) { return app.Path(kSetFile); });
    form.Edit1AfterDialog(app.Path(kFirmware));
    QVERIFY(WaitForCatalogue(form));
    if (setFile.isEmpty()) {
        // Creating a subfolder turns the set's own path into a folder that isn't empty, so a file
        // can neither be opened for writing there nor simply replace it.
        QVERIFY(QDir(app.Path(kSetFile)).mkpath(QStringLiteral("inside")));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("SaveSetButton")), Qt::LeftButton);
        QVERIFY(QFileInfo(app.Path(kSetFile)).isDir());  // left as it was
    } else {
        app.WriteBytes(kSetFile, setFile);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ApplySetButton")), Qt::LeftButton);
    }
    QCOMPARE(prompts.Errors.size(), 1);
    const QString message = prompts.Errors.front();
    QVERIFY2(message.startsWith(start), qPrintable(message));
    QString rest = message;
    // The path has to be removed in the platform's notation, as the message shows it; its Latin
    // letters would otherwise fail the check below.
    rest.remove(QDir::toNativeSeparators(app.Path(kSetFile)));
    if (!fromFile.isEmpty()) rest.remove(fromFile);
    // Static, so the pattern is built once for all rows.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QVERIFY2(!rest.contains(latin), qPrintable(message));
}

void PatchSetWindowTest::theSuggestedNameIsOneFileBesideTheFirmware_data() {
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QByteArray>("version");  // Windows-1251, as recognised
    QTest::addColumn<QString>("suggested");
    QTest::newRow("plain") << QStringLiteral("/f/phone.cla") << QByteArray("V1.0")
                           << QStringLiteral("/f/phone-V1.0.json");
    QTest::newRow("separators in the version")
        << QStringLiteral("/f/phone.cla") << QByteArray("a/b\\c:d*?") << QStringLiteral("/f/phone-a_b_c_d__.json");
    // Byte C5 is the Cyrillic Е in Windows-1251. The literal is split because a hex escape takes
    // every hex digit that follows, and would swallow the 1.
    QTest::newRow("Cyrillic kept") << QStringLiteral("/f/Ёж.cla")
                                   << QByteArray("\xC5"
                                                 "1")
                                   << QStringLiteral("/f/Ёж-Е1.json");
}

void PatchSetWindowTest::theSuggestedNameIsOneFileBesideTheFirmware() {
    QFETCH(QString, firmware);
    QFETCH(QByteArray, version);
    QFETCH(QString, suggested);
    QCOMPARE(SuggestedSetName(firmware, version.toStdString()), suggested);
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PatchSetWindowTest)
#include "patch_set_window_test.moc"
