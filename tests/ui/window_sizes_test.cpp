// The window's strips at the sizes and scales users run it at: what a page shows (a conflict line,
// a long description, a long conflict list) never moves the strips' controls, pushes them out of
// the window or squeezes them below the size their captions need. Run at scale 1 and again at
// scale 2 and at 144 dpi (see CMakeLists.txt).
#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ui/main_window.h"
#include "ui/report_list.h"
#include "ui/ui_layout.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

// The strips' controls: the firmware field above the pages, the description below, the buttons.
const char* const kStripControls[] = {"Edit1",   "GroupBox1",     "Button2",        "Button3",
                                      "Button1", "SaveSetButton", "ApplySetButton", "HistoryButton"};
// Those of the strip controls that have a caption to measure; the field and the description box
// are left out.
const char* const kButtons[] = {"Button2", "Button3", "Button1", "SaveSetButton", "ApplySetButton", "HistoryButton"};

// Forty lines of three sentences each, with the line's number put in before the repetition. They
// are joined by a backslash and the letter n, not by real line breaks, so the description stays on
// one line of the patch file.
QString LongDescription() {
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("Строка %1 очень длинного описания, которое никак не помещается в поле. ")
                     .arg(i)
                     .repeated(3);
    }
    return lines.join(QStringLiteral("\\n"));
}

}  // namespace

// Checks fonts, column widths and strip positions by laying the window out, changing its size or
// the chosen patch, and measuring again. A first state serves as the baseline for the second, so
// the numbers compared come from the same form, font and scale. Where sizes are shared out by
// division a pixel or two of rounding is allowed; the strips, in contrast, must not move at all.
class WindowSizesTest : public QObject {
    Q_OBJECT
private slots:
    void fontFollowsTheDesktop_data();
    void fontFollowsTheDesktop();
    void widthIsSharedWhenTheWindowGrows();
    void stripsStayWhatever_data();
    void stripsStayWhatever();
};

// The rows agree with 8 points for a desktop font of 9 and growth in proportion: 13.5 / 9 * 8 =
// 12. For 7 the same rule would give about 6.2, but 8 is the least.
void WindowSizesTest::fontFollowsTheDesktop_data() {
    QTest::addColumn<qreal>("desktop");
    QTest::addColumn<qreal>("window");
    QTest::newRow("usual") << 9.0 << 8.0;
    QTest::newRow("smaller: the designed size stays") << 7.0 << 8.0;
    QTest::newRow("larger: grown alike") << 13.5 << 12.0;
}

void WindowSizesTest::fontFollowsTheDesktop() {
    QFETCH(qreal, desktop);
    QFETCH(qreal, window);
    QFont desktopFont;
    desktopFont.setPointSizeF(desktop);
    // First the rule alone with a given desktop font, then the font of a real window with whatever
    // font the test's desktop has.
    QCOMPARE(layout::WindowFont(desktopFont).pointSizeF(), window);

    // Points, so that a screen of more dots per inch shows the text as large as it shows the rest.
    AppFolder app;
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    // QFontInfo tells the font really used after matching, whereas the QFont only holds what was
    // asked for.
    const QFontInfo shown(form.font());
    const qreal points = layout::WindowFont(QApplication::font()).pointSizeF();
    // A point is 1/72 inch: 8 points make about 10.7 pixels at 96 dpi and 16 at 144 dpi. One pixel
    // is allowed because pixel sizes are whole numbers.
    QVERIFY2(qAbs(shown.pixelSize() - points * form.logicalDpiY() / 72) <= 1,
             qPrintable(QString::number(shown.pixelSize())));
}

void WindowSizesTest::widthIsSharedWhenTheWindowGrows() {
    AppFolder app;
    WritePatches(app, 2);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.resize(714, 462);
    QVERIFY(ShowAndWait(form));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // A patch is chosen so that its change list, with the offset and the two hex columns, is on
    // show.
    tree->setCurrentItem(FindNode(tree->topLevelItem(0), QStringLiteral("Патч 001")));
    auto* changes = form.findChild<ReportList*>(QStringLiteral("List"));
    auto* pane = form.findChild<QWidget*>(QStringLiteral("abcSplitPane1"));
    // The three values taken at the small size are the reference both for the enlarged window and
    // for the return to it.
    const int pane714 = pane->width();
    const int least = form.minimumWidth();
    const int hex714 = changes->columnWidth(1);

    // Exactly twice the first width, so a pane that keeps its share must double as well; the 2
    // pixels allowed cover the rounding.
    form.resize(1428, 900);
    Settle();
    // The tree's pane keeps its share; the hex columns take the list's new room, the offset's does not.
    QVERIFY2(qAbs(pane->width() - 2 * pane714) <= 2, qPrintable(QString::number(pane->width())));
    // The offset column stays at 90 and the two hex columns halve the rest. An odd rest cannot be
    // halved evenly, hence the pixel of difference allowed between them and in the sum.
    QCOMPARE(changes->columnWidth(0), 90);
    QVERIFY(changes->columnWidth(1) > hex714 + 100);
    QVERIFY(qAbs(changes->columnWidth(1) - changes->columnWidth(2)) <= 1);
    QVERIFY(qAbs(changes->columnWidth(0) + changes->columnWidth(1) + changes->columnWidth(2) -
                 changes->viewport()->width()) <= 1);
    // The position the user chose is what is kept, and what the least width follows.
    QCOMPARE(form.SplitterPosition(), pane714);
    // If the least width followed the enlarged pane instead of the chosen position, it would rise
    // with the window and could keep it from shrinking back.
    QCOMPARE(form.minimumWidth(), least);

    // The way back must end where it began; if a rounded share were stored on each resize, the
    // pane would drift a little every time.
    form.resize(714, 462);
    Settle();
    QVERIFY(qAbs(pane->width() - pane714) <= 1);
    QCOMPARE(changes->columnWidth(1), hex714);
}

// Two window sizes with three patches each give six rows. The second column is the title of the
// patch to choose, which decides what the page has to show.
void WindowSizesTest::stripsStayWhatever_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("shown");
    for (const QSize size : {QSize(714, 462), QSize(800, 600)}) {
        const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        QTest::newRow(at + ": a conflict line") << size << QStringLiteral("Икс");
        QTest::newRow(at + ": a long conflict list") << size << QStringLiteral("Общий");
        QTest::newRow(at + ": a long description") << size << QStringLiteral("Длинный");
    }
}

void WindowSizesTest::stripsStayWhatever() {
    QFETCH(QSize, size);
    QFETCH(QString, shown);
    AppFolder app;
    app.WriteStandardFirmware();
    // The quiet case used as the baseline: a short description and an offset that no other patch
    // here touches.
    app.WriteCp1251(QStringLiteral("Patches/plain.smp"),
                    SimplePatch(QStringLiteral("Простой"), QStringLiteral("plain"), QStringLiteral("Меню"), 0x100,
                                QStringLiteral("Коротко.")));
    app.WriteCp1251(QStringLiteral("Patches/long.smp"), SimplePatch(QStringLiteral("Длинный"), QStringLiteral("long"),
                                                                    QStringLiteral("Меню"), 0x110, LongDescription()));
    // "Общий" writes 0x200 otherwise than each of eight others: its conflict line runs over many lines.
    app.WriteCp1251(QStringLiteral("Patches/shared.smp"),
                    PatchText({.Title = QStringLiteral("Общий"),
                               .Group = QStringLiteral("Меню"),
                               .Data = Changes(Nord(0x200, StandardBytes(0x200, 1), "EE"))}));
    // Rival i writes the byte i as two hex digits, 00 to 07, where "Общий" writes EE, so each of
    // them disagrees with it on the same byte. The first has a short title that the data rows can
    // name; the others have long ones to fill the conflict list.
    for (int i = 0; i < 8; ++i) {
        const QString title = i == 0 ? QStringLiteral("Икс") : QStringLiteral("Соперник с длинным названием %1").arg(i);
        app.WriteCp1251(
            QStringLiteral("Patches/rival%1.smp").arg(i),
            PatchText({.Title = title,
                       .Group = QStringLiteral("Меню"),
                       .Data = Changes(Nord(0x200, StandardBytes(0x200, 1),
                                            QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toStdString()))}));
    }
    // Names the firmware before the form is built, so the catalogue is loaded from the start and
    // the patches can be found in the tree.
    app.WriteIniWithLastBin(kFirmware);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.resize(size);
    QVERIFY(ShowAndWait(form));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // Finds the patch by title, as its place in the tree depends on the sorting, and lets the page
    // lay itself out before anything is measured.
    auto select = [&](const QString& title) {
        QTreeWidgetItem* node = FindNode(tree->topLevelItem(0), title);
        QVERIFY(node != nullptr);
        tree->setCurrentItem(node);
        Settle();
    };
    auto places = [&] {
        QList<QRect> rects;
        for (const char* name : kStripControls) {
            const auto* control = form.findChild<QWidget*>(QString::fromLatin1(name));
            rects << InWindow(control, control->rect());
        }
        return rects;
    };
    select(QStringLiteral("Простой"));
    // Taken with the short patch chosen; the same controls must have the same rectangles after the
    // demanding one is chosen.
    const QList<QRect> before = places();
    select(shown);
    QCOMPARE(places(), before);
    // The two lists have just been found equal, so checking one of them covers both states.
    for (const QRect& rect : before) {
        QVERIFY2(form.rect().contains(rect), qPrintable(QStringLiteral("%1,%2 %3x%4 leaves the window")
                                                            .arg(rect.x())
                                                            .arg(rect.y())
                                                            .arg(rect.width())
                                                            .arg(rect.height())));
    }
    QList<QRect> buttons;
    for (const char* name : kButtons) {
        const auto* button = form.findChild<QPushButton*>(QString::fromLatin1(name));
        // The height must reach the full size hint, but the width only the minimum hint: buttons
        // may be squeezed sideways to their least width, never flattened.
        QVERIFY2(
            button->height() >= button->sizeHint().height() && button->width() >= button->minimumSizeHint().width(),
            qPrintable(QStringLiteral("%1: %2x%3, needs %4x%5")
                           .arg(QString::fromLatin1(name))
                           .arg(button->width())
                           .arg(button->height())
                           .arg(button->minimumSizeHint().width())
                           .arg(button->sizeHint().height())));
        const QRect rect = InWindow(button, button->rect());
        // Compared with the buttons already passed, so each pair is tested once and a button never
        // with itself.
        for (const QRect& other : buttons) {
            QVERIFY2(!rect.intersects(other), name);
        }
        buttons << rect;
    }
}

QTEST_MAIN(WindowSizesTest)
#include "window_sizes_test.moc"
