// What a user sees as missing around the window: English standard texts, unsafe default buttons, a
// title without the file, a forgotten window placement, and the messages of the first start.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui/qt_translation.h"
#include "ui/window_placement.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Covers what surrounds the main work: message boxes, the window title, the stored placement and
// the first start. Most tests build a form on a temporary folder and look at it from outside; the
// clamping tests call ClampToScreens() with made-up screens, so they do not depend on the real
// one. Settings travel through the folder's ini file, which is written before the form is built
// and read again after it has closed. Where a file has to be chosen, a dialog hook gives the
// answer.
class WindowStartTest : public QObject {
    Q_OBJECT
private slots:
    void questionsDefaultToNo();
    void standardTextsAreRussian();
    void titleNamesTheLoadedFile_data();
    void titleNamesTheLoadedFile();
    void clampToScreens_data();
    void clampToScreens();
    void clampKeepsTheFrameOnTheScreen_data();
    void clampKeepsTheFrameOnTheScreen();
    void placementIsSavedAndRestored_data();
    void placementIsSavedAndRestored();
    void firstStartWithAnEmptyPathWarnsNothing();
    void missingFileSaysSo();
    void firstStartOffersTheChooser();
};

// ---- Standard texts and questions ----

void WindowStartTest::questionsDefaultToNo() {
    // The real prompts, not the recording ones, as the message box itself is under test.
    MessageBoxPrompts prompts;
    QString defaultText;
    // Scheduled before the question because AskYesNo() does not return until the box is closed.
    // The timer fires inside the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        // A message box has nothing to minimise or maximise.
        QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Kept for the check after the box is gone.
        defaultText = box->defaultButton()->text();
        // Return presses the default button and closes the box. As that button is No, AskYesNo()
        // returns false; without this key the test would hang.
        QTest::keyClick(box, Qt::Key_Return);
    });
    QVERIFY(!prompts.AskYesNo(nullptr, QStringLiteral("Данные отмены патча \"X\" не совпадают с оригиналом!")));
    // Filled only if the timer's function got past its checks, since a failed QVERIFY leaves that
    // function early.
    QVERIFY(!defaultText.isEmpty());
}

void WindowStartTest::standardTextsAreRussian() {
    // The translator has to be installed before the box is made, as the button texts are set when
    // the buttons are created. Without the translation files there is nothing to compare, so the
    // test is skipped and not failed.
    if (!InstallQtTranslation(*QCoreApplication::instance())) {
        QSKIP("Qt's translations are not installed (the program then keeps Qt's English texts)");
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessolan"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The texts may carry an ampersand that marks the shortcut letter; it is removed so that only
    // the word is compared.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
}

// ---- Title and placement ----

void WindowStartTest::titleNamesTheLoadedFile_data() {
    // A loaded file shows by its bare name, without the folder. The other rows start from a loaded
    // file as well, so they prove that its name leaves the title again.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("title");
    QTest::newRow("loaded") << kFirmware << QStringLiteral("Tessolan — phone.cla");
    QTest::newRow("unsupported") << QStringLiteral("other.cla") << QStringLiteral("Tessolan v2.8");
    QTest::newRow("nothing chosen") << QString() << QStringLiteral("Tessolan v2.8");
}

void WindowStartTest::titleNamesTheLoadedFile() {
    QFETCH(QString, chosen);
    QFETCH(QString, title);
    AppFolder app;
    WritePatches(app, 1);
    app.WriteBytes(QStringLiteral("other.cla"), QByteArray(64, 'x'));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessolan — phone.cla"));
    // An empty row is handed on as an empty string inside the optional, not as an empty optional;
    // other names become full paths in the test's folder.
    form.FileNameEdit()->SetDialogHook(
        [&](const QString&) { return std::optional<QString>(chosen.isEmpty() ? QString() : app.Path(chosen)); });
    QTest::mouseClick(form.FileNameEdit()->Button(), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(form.windowTitle(), title);
}

// Worked against the two areas below: the rectangle at x 5000 touches no screen and goes to the
// right edge of the first, 1920 - 800 = 1120. The one at x 1800 has 120 pixels on the first screen
// and 680 on the second, so it moves to 1920. The oversized one covers more of the first and
// shrinks to 1920 x 1050.
void WindowStartTest::clampToScreens_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("inside") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    QTest::newRow("on no screen, right") << QRect(5000, 100, 800, 600) << QRect(1120, 100, 800, 600);
    QTest::newRow("above") << QRect(100, -300, 800, 600) << QRect(100, 0, 800, 600);
    QTest::newRow("mostly on the second") << QRect(1800, 50, 800, 600) << QRect(1920, 50, 800, 600);
    QTest::newRow("larger than its screen") << QRect(0, 0, 3000, 2000) << QRect(0, 0, 1920, 1050);
    QTest::newRow("on no screen, left") << QRect(-2000, 500, 400, 300) << QRect(0, 500, 400, 300);
}

void WindowStartTest::clampToScreens() {
    QFETCH(QRect, rect);
    QFETCH(QRect, placed);
    // Two screens side by side: the second begins at x 1920, where the first ends, and is lower,
    // 900 against 1050.
    const QList<QRect> areas{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1600, 900)};
    QCOMPARE(ClampToScreens(rect, areas), placed);
}

// The frame stays on the screen too: a window whose client area was stored at the screen's top
// comes back below it, with its title bar to take it by.
void WindowStartTest::clampKeepsTheFrameOnTheScreen_data() {
    // With the margins used below, 30 on top and 4 on the other sides, y 0 becomes 30. A client
    // area of 1050 shrinks to 1050 - 30 - 4 = 1016, and x 0 becomes 4 to leave room for the left
    // frame.
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("client at the top") << QRect(100, 0, 800, 500) << QRect(100, 30, 800, 500);
    QTest::newRow("as high as the screen") << QRect(0, 0, 800, 1050) << QRect(4, 30, 800, 1016);
    QTest::newRow("inside") << QRect(200, 200, 800, 500) << QRect(200, 200, 800, 500);
}

void WindowStartTest::clampKeepsTheFrameOnTheScreen() {
    QFETCH(QRect, rect);
    QFETCH(QRect, placed);
    QCOMPARE(ClampToScreens(rect, {QRect(0, 0, 1920, 1050)}, QMargins(4, 30, 4, 4)), placed);
}

// For the maximised row the geometry is the one set before maximising, which is what must come
// back as the normal size.
void WindowStartTest::placementIsSavedAndRestored_data() {
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << QRect(40, 30, 720, 500) << false;  // the offscreen screen is 800 x 600
    QTest::newRow("maximised") << QRect(50, 60, 700, 480) << true;
}

void WindowStartTest::placementIsSavedAndRestored() {
    QFETCH(QRect, geometry);
    QFETCH(bool, maximized);
    AppFolder app;
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    {
        // The first window has a block of its own, so it is closed and destroyed before its
        // settings are read and the second one is opened on the same folder.
        RecordingPrompts prompts;
        TForm1 form(app.Dir(), prompts);
        form.setGeometry(geometry);
        QVERIFY(ShowAndWait(form));
        if (maximized) {
            form.showMaximized();
            Settle();
        }
        form.close();
    }
    // The stored keys stand beside the others, which keep their names.
    QCOMPARE(app.Setting(QStringLiteral("WindowWidth")), QString::number(geometry.width()));
    QCOMPARE(app.Setting(QStringLiteral("WindowMaximized")), maximized ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(app.Setting(QStringLiteral("Showed")), QStringLiteral("1"));
    QVERIFY(app.Setting(QStringLiteral("SplitHPos")).toInt() > 0);

    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    Settle();
    QCOMPARE(form.isMaximized(), maximized);
    // geometry() of a maximised window is the screen's area, so the size to restore has to be
    // asked from normalGeometry().
    QCOMPARE(maximized ? form.normalGeometry().size() : form.geometry().size(), geometry.size());
    // The position is compared for the normal window only.
    if (!maximized) {
        QCOMPARE(form.geometry().topLeft(), geometry.topLeft());
    }
}

// ---- Start-up ----

void WindowStartTest::firstStartWithAnEmptyPathWarnsNothing() {
    // No settings and no patches are written, so the window starts with nothing to load and an
    // empty path is not treated as a missing file.
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form, Until::Active));
    QVERIFY(prompts.Warnings.isEmpty());
    // Exactly one dialog. The tests that write Showed=1 beforehand start from settings that record
    // it as already shown.
    QCOMPARE(prompts.Dialogs, QStringList{QStringLiteral("Об авторе")});
    QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("Tree"))->topLevelItemCount(), 0);
    // With nothing loaded the focus waits in the path field, where a file can be typed at once.
    QCOMPARE(QApplication::focusWidget(), form.FileNameEdit()->LineEdit());
}

void WindowStartTest::missingFileSaysSo() {
    AppFolder app;
    app.WriteIniWithLastBin(QStringLiteral("gone/phone.cla"));
    const QString missing = app.Path(QStringLiteral("gone/phone.cla"));
    RecordingPrompts prompts;
    // Built with an explicit WindowStart, so that the test can call Start() itself while the
    // window is still hidden.
    TForm1 form(app.Dir(), prompts, WindowStart{});
    // The program starts the window before showing it: the message waits until it is on the screen.
    bool shownOverTheWindow = false;
    // Notes the window's visibility at the moment the message appears; asked afterwards it would
    // be true in either case.
    prompts.WhileShown = [&] { shownOverTheWindow = form.isVisible(); };
    form.Start();
    QVERIFY(prompts.Warnings.isEmpty());
    QVERIFY(ShowAndWait(form));
    // Retried until it holds, because the message may come only some events after the window is
    // shown. The path is expected with the platform's separators, while the field keeps forward
    // slashes.
    QTRY_COMPARE(prompts.Warnings, QStringList{QStringLiteral("Файл не найден: ") + QDir::toNativeSeparators(missing)});
    QVERIFY(shownOverTheWindow);
    QCOMPARE(form.FileNameEdit()->text(), missing);
}

void WindowStartTest::firstStartOffersTheChooser() {
    AppFolder app;
    // Patches are there but no firmware is preselected, the state in which the hint is offered.
    WriteThreePatchCollection(app, StartOn::Nothing);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* hint = form.findChild<QWidget*>(QStringLiteral("StartHint"));
    QVERIFY(hint->isVisible());
    // The hint must lie wholly inside its parent, or part of it would be cut off.
    QVERIFY(hint->parentWidget()->rect().contains(hint->geometry()));
    QCOMPARE(form.FileNameEdit()->LineEdit()->placeholderText(), QStringLiteral("Выберите файл прошивки…"));
    form.FileNameEdit()->SetDialogHook([&](const QString&) { return std::optional<QString>(app.Path(kFirmware)); });
    // The hint's own button leads to the same chooser as the field's, so the one hook answers for
    // both. Once the file is loaded the hint goes.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("StartHintButton")), Qt::LeftButton);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(form.FirmwarePath(), app.Path(kFirmware));
    QVERIFY(!hint->isVisible());
    // A file that is no firmware brings it back.
    app.WriteBytes(QStringLiteral("other.cla"), QByteArray(64, 'x'));
    form.FileNameEdit()->SetDialogHook(
        [&](const QString&) { return std::optional<QString>(app.Path(QStringLiteral("other.cla"))); });
    // Called directly, without a click. The hint must be back by the time it returns, as nothing
    // is waited for here.
    form.FileNameEdit()->Browse();
    QVERIFY(hint->isVisible());
}

QTEST_MAIN(WindowStartTest)
#include "window_start_test.moc"
